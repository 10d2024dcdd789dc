#pragma once
// 登录信息: whose cookies the program's requests carry. 不使用 (the
// default), each browser profile found on this machine by name, or a Netscape
// cookie file chosen with a file dialog.
#include <QComboBox>

#include "signin/sign_in.h"

namespace taotu::app {

class SignInChoice final : public QComboBox {
  Q_OBJECT

 public:
  // The profiles found below `home`.
  SignInChoice(const std::string& home, QWidget* parent);

  // What is chosen, as the command line would name it.
  signin::SignInSource Source() const;
  // Chooses `source`: the profile or file it names, added when it is not
  // listed (a file, or a profile folder elsewhere); 不使用 when empty.
  void Select(const signin::SignInSource& source);

  // As wide as the choice shown needs, up to a bound, so that
  // "Chromium：Profile 1" reads whole and a long file name cannot widen
  // the window without end.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 private:
  // The width the current choice's text needs, within the bound.
  int TextWidth() const;
  void OnChoiceShown();

  void OnActivated(int index);
  int AddFile(const QString& nativePath);

  int lastChosen_ = 0;  // back to it when the file dialog is cancelled
};

}  // namespace taotu::app
