#!/bin/sh
# GitHub's gh for tests, as far as creating a project goes:
#   gh repo create <name> --private --source <folder> --remote <remote> --push
# makes the bare repository ~/remotes/<owner>/<name>.git (owner $TAVORN_GH_OWNER,
# "ana" by default), adds it to <folder> as https://github.com/<owner>/<name>.git
# (the test's ~/.gitconfig maps that address to the bare one) and pushes HEAD
# to its main. Every call's arguments are appended to ~/gh-calls, one per line.
printf '%s\n' "$*" >> "$HOME/gh-calls"
if [ "$1" != repo ] || [ "$2" != create ] || [ -z "$3" ]; then
    echo "gh (stand-in): only «gh repo create <name> …» is played here" >&2
    exit 2
fi
name=$3
shift 3
source=.
remote=origin
push=no
while [ $# -gt 0 ]; do
    case $1 in
    --private | --public) ;;
    --source) source=$2; shift ;;
    --remote) remote=$2; shift ;;
    --push) push=yes ;;
    *) echo "gh (stand-in): unknown flag $1" >&2; exit 2 ;;
    esac
    shift
done
owner=${TAVORN_GH_OWNER:-ana}
bare=$HOME/remotes/$owner/$name.git
if [ -e "$bare" ]; then
    echo "GraphQL: Name already exists on this account (createRepository)" >&2
    exit 1
fi
mkdir -p "$bare" && git init -q --bare -b main "$bare" || exit 1
cd "$source" || exit 1
git remote add "$remote" "https://github.com/$owner/$name.git" || exit 1
if [ "$push" = yes ]; then
    git push -q -u "$remote" HEAD:main || exit 1
fi
echo "https://github.com/$owner/$name"
