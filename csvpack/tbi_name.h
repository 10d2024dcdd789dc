#pragma once
// The name a picture takes in a package folder. Main pictures are named by
// their digest in lower case, property pictures in upper case; Taobao
// Assistant runs on Windows, where two names that differ only in case are
// one file, so the second of such a pair takes another name.
#include <functional>
#include <string>

namespace taotu::csvpack {

// `digest` ("5e5d…c108" or "5E5D…C108") itself, or else the first of
// "<digest>_2", "<digest>_3", ... that is there already or whose other case
// is not. `present` tells whether a name (without ".tbi") is taken in the
// folder; the folder is the whole record of what is taken, so a job that
// goes on names its pictures as one that never stopped.
std::string DistinctTbiName(const std::string& digest,
                            const std::function<bool(const std::string&)>& present);

}  // namespace taotu::csvpack
