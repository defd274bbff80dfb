#!/usr/bin/env bash
# Fails when an include runs against the app module's layers. The rule:
#   - core/ and tulvane/ sit below every feature and the application root: they include neither
#     "features/..." nor a file of the root (the files directly in src/app/);
#   - a feature includes only its own folder, core/, tulvane/, engine/ and the root, never another
#     feature's folder, except through the pairs allowed below.
# Allowed pairs (file path pattern, then included path pattern, both extended regular expressions):
#   - the account repository implements the member-directory port that chat owns;
#   - chat and call share the chat controller, the call holder, the huddle recorder and their records:
#     a port between two features that run the same call would be artificial;
#   - the main window's chat screens show the signed-in user (logo, profile, sign-out) through the
#     sign-in holder and its widgets.
#   - the main view opens the family hub from its family buttons and runs the supervision request among
#     its start-up prompts;
#   - the family screens reach the account server (pairing, supervision levels, who is signed in)
#     through the sign-in holder.
# Usage: check_layers.sh [src/app folder]; prints each offending line and exits 1 if there is one.
set -euo pipefail
app=${1:-$(cd "$(dirname "$0")/.." && pwd)/src/app}
cd "$app"

allowed=(
    '^features/auth/data/'                  '^features/chat/domain/(member_directory|workspace_member_entity)\.h$'
    '^features/(chat|call)/'                '^features/(chat|call)/'
    '^features/chat/presentation/'          '^features/auth/presentation/'
    '^features/chat/presentation/views/zorp_main_view\.cpp$' '^features/family/presentation/(views/supervision_request_modal|widgets/family_hub_button)\.h$'
    '^features/family/presentation/'        '^features/auth/presentation/auth_cubit\.h$'
)

is_allowed() {
    local file=$1 target=$2 i
    for ((i = 0; i < ${#allowed[@]}; i += 2)); do
        if [[ $file =~ ${allowed[i]} && $target =~ ${allowed[i + 1]} ]]; then
            return 0
        fi
    done
    return 1
}

failed=0
report() {
    echo "layer check: $1:$2 includes \"$3\" ($4)" >&2
    failed=1
}

include_re='^[^"]*"([^"]+)"'
while IFS= read -r hit; do
    file=${hit%%:*}
    rest=${hit#*:}
    line=${rest%%:*}
    [[ ${rest#*:} =~ $include_re ]] || continue
    target=${BASH_REMATCH[1]}
    case $file in
    core/* | tulvane/*)
        if [[ $target == features/* ]]; then
            report "$file" "$line" "$target" "core and tulvane sit below the features"
        elif [[ $target != */* && ! -e ${file%/*}/$target && -e $target ]]; then
            report "$file" "$line" "$target" "core and tulvane sit below the application root"
        fi
        ;;
    features/*)
        own=${file#features/}
        own=${own%%/*}
        other=${target#features/}
        other=${other%%/*}
        if [[ $target == features/* && $other != "$own" ]] && ! is_allowed "$file" "$target"; then
            report "$file" "$line" "$target" "features include each other only through an allowed port"
        fi
        ;;
    esac
done < <(grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' core tulvane features 2>/dev/null || true)

exit "$failed"
