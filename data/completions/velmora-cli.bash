# bash completion for velmora-cli: its commands, its options, and file names
# after the options that take a file.

_velmora_cli()
{
    COMPREPLY=()
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=
    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
    local commands="home search detail torrent magnet subtitles subtitle reviews watchlist history downloads unpack send"
    local options="--json --fields -o --output --demo --catalogue-host --subtitle-host --review-host --config --library -d --video --keep-encoding --unpack --magnet --client --client-url --client-user -h --help --version"

    case $prev in
    -o | --output | --config | --library | --video)
        compopt -o filenames 2>/dev/null
        local IFS=$'\n'
        COMPREPLY=($(compgen -f -- "$cur"))
        return
        ;;
    -d)
        compopt -o filenames 2>/dev/null
        local IFS=$'\n'
        COMPREPLY=($(compgen -d -- "$cur"))
        return
        ;;
    --catalogue-host | --subtitle-host | --review-host)
        COMPREPLY=($(compgen -A hostname -- "$cur"))
        return
        ;;
    --client)
        COMPREPLY=($(compgen -W "transmission qbittorrent aria2" -- "$cur"))
        return
        ;;
    --client-url | --client-user)
        return
        ;;
    esac

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
        return
    fi

    # The first word that is neither an option nor an option's value is the
    # command; only it is completed from the command names.
    local i word
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        case $word in
        -o | --output | --config | --library | -d | --video | --catalogue-host | --subtitle-host | --review-host | --client | --client-url | --client-user) ((i++)) ;;
        -*) ;;
        watchlist)
            # watchlist's own words, right after it.
            ((COMP_CWORD == i + 1)) && COMPREPLY=($(compgen -W "add remove" -- "$cur"))
            return
            ;;
        *) return ;;
        esac
    done
    COMPREPLY=($(compgen -W "$commands" -- "$cur"))
}
complete -F _velmora_cli velmora-cli
