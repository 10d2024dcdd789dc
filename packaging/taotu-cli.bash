# bash completion for taotu-cli
_taotu_cli() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
  local download_options="--help --list --save --connections --no-main --no-detail --no-other --flat --title --no-csv --csv --independent --composite --keep-links --resume --cookies --cookies-from-browser --user-agent"
  if ((COMP_CWORD == 1)); then
    COMPREPLY=($(compgen -W "download shop bridge --help --version" -- "$cur"))
    return
  fi
  case ${COMP_WORDS[1]} in
    download)
      case $prev in
        --list) COMPREPLY=($(compgen -f -- "$cur")); return ;;
        --save|--resume) COMPREPLY=($(compgen -d -- "$cur")); return ;;
        --connections) COMPREPLY=($(compgen -W "1 4 8 16 32" -- "$cur")); return ;;
        --cookies) COMPREPLY=($(compgen -f -- "$cur")); return ;;
        --cookies-from-browser) COMPREPLY=($(compgen -W "chromium chrome edge brave firefox" -- "$cur")); return ;;
        --user-agent) return ;;
      esac
      if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$download_options" -- "$cur"))
      else
        COMPREPLY=($(compgen -f -- "$cur"))  # a CSV package, or an address typed whole
      fi
      ;;
    shop)
      case $prev in
        --cookies) COMPREPLY=($(compgen -f -- "$cur")); return ;;
        --cookies-from-browser) COMPREPLY=($(compgen -W "chromium chrome edge brave firefox" -- "$cur")); return ;;
        --user-agent) return ;;
      esac
      COMPREPLY=($(compgen -W "--help --resume --cookies --cookies-from-browser --user-agent" -- "$cur"))
      ;;
    bridge) COMPREPLY=($(compgen -W "--help" -- "$cur")) ;;
  esac
}
complete -F _taotu_cli taotu-cli
