# Bash completion of tessivane: its subcommands, the options of each, the values of --mode and
# --select, and the module's command names, which the program's own `list` tells.

_tessivane_commands()
{
    local program=$1 module=$2
    "$program" ${module:+--module "$module"} list 2>/dev/null | awk 'NR > 1 { print $1 }'
}

_tessivane()
{
    # bash splits words at a colon and an equals sign (pol:surf=Moss is five words): the word being
    # completed and the one before it are read from the line itself, split at blanks only
    local line=${COMP_LINE:0:COMP_POINT}
    local cur=${line##*[[:blank:]]}
    local before=${line%"$cur"}
    before=${before%"${before##*[![:blank:]]}"}
    local prev=${before##*[[:blank:]]}
    local subcommand="" module="" i
    for ((i = 1; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i]} in
        --module) module=${COMP_WORDS[i + 1]}; ((i++)) ;;
        --output-encoding) ((i++)) ;;
        -*) ;;
        *) subcommand=${COMP_WORDS[i]}; break ;;
        esac
    done
    COMPREPLY=()

    # the values of options; an empty reply leaves file names to bash
    case $prev in
    --module | -o | --output | --out-dir | --view | --view-dir | --files-from) return ;;
    --output-encoding) COMPREPLY=($(compgen -W "utf-8 oem ansi" -- "$cur")); return ;;
    --mode) COMPREPLY=($(compgen -W "points polygons other" -- "$cur")); return ;;
    --select | --deselect)
        COMPREPLY=($(compgen -W "none pol:all pol:type=BONE pol:surf= pol:part= pnt:all" -- "$cur"))
        # what bash puts in place is the part after the last colon or equals sign
        local typed=${cur%"${cur##*[:=]}"}
        COMPREPLY=("${COMPREPLY[@]#"$typed"}")
        return
        ;;
    --layer) COMPREPLY=($(compgen -W "all name=" -- "$cur")); return ;;
    --name-encoding) COMPREPLY=($(compgen -W "utf-8 cp932" -- "$cur")); return ;;
    --base | --suffix | --values | --answer | --build | -j | --jobs) return ;;
    esac

    local options words=""
    case $subcommand in
    "") options="--module --output-encoding --help --version"; words="list info run view help version" ;;
    list) options="--json --help" ;;
    info) options="--polygons --points --values --json -j --jobs --files-from --null --no-glob --help" ;;
    run)
        options="--layer --select --deselect --mode --answer --build -o --output --out-dir --base --suffix -j --jobs"
        options+=" --json --view --view-dir --keep-going --allow-empty --raw-arguments --name-encoding -q -v --help"
        options+=" --files-from --null --no-glob"
        words=$(_tessivane_commands "${COMP_WORDS[0]}" "$module")
        ;;
    view) options="-o --help" ;;
    help) words="list info run view help version $(_tessivane_commands "${COMP_WORDS[0]}" "$module")" ;;
    version) options="--json --help" ;;
    *) options="--help" ;;
    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
    elif [[ -n $words ]]; then
        COMPREPLY=($(compgen -W "$words" -- "$cur"))
    fi
}

complete -o default -F _tessivane tessivane
