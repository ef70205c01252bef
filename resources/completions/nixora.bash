# bash completion for nixora and nixora-cli (installed under both names)

# Completes the options in $1, the keywords gps and xmp after -k, and files;
# after "--" every word is a file.
_nixora_complete()
{
    local cur prev word
    COMPREPLY=()
    cur="${COMP_WORDS[COMP_CWORD]}"
    prev="${COMP_WORDS[COMP_CWORD-1]}"
    for word in "${COMP_WORDS[@]:1:COMP_CWORD-1}"; do
        if [[ $word == -- ]]; then
            compopt -o filenames 2>/dev/null
            COMPREPLY=($(compgen -f -- "$cur"))
            return
        fi
    done
    if [[ $prev == -k && $1 == *" -k "* ]]; then
        COMPREPLY=($(compgen -W 'gps xmp' -- "$cur"))
    elif [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$1" -- "$cur"))
    else
        compopt -o filenames 2>/dev/null
        COMPREPLY=($(compgen -f -- "$cur"))
    fi
}

_nixora_cli() { _nixora_complete ' -b -k -p -v -h --help --json -- '; }
_nixora() { _nixora_complete ' --install-user --uninstall-user --update --version --context-menu -- '; }
complete -F _nixora_cli nixora-cli
complete -F _nixora nixora
