# qxbar(1) names every option and variable that `qxbar --help` names, and the man page says
# what a second start does, as the usage text does.
# Usage: man_page_test.sh SOURCE_DIR QXBAR
set -euo pipefail
page="${1:?source directory}/docs/qxbar.1"
usage=$("${2:?qxbar program}" --help)
# The page as text enough for a search: groff's \- is a minus, font changes are quotes.
text=$(sed -e 's/\\-/-/g' -e 's/^\.[A-Z]* *//' "$page" | tr -d '"')
missing=()
# Options: the words of the usage lines that begin with a minus or are "/I".
# An option is found as a word of its own: "-h" is not the start of "--help".
while IFS= read -r option; do
  pattern=$(sed 's/[?]/\\?/g' <<<"$option")
  grep -qE -- "(^|[^-[:alnum:]])$pattern([^-[:alnum:]]|\$)" <<<"$text" ||
    missing+=("option $option")
done < <(grep -oE '(^| |\|)(--?[a-z?]+|/I)\b|-\?' <<<"$usage" | tr -d ' |' | sort -u)
# Variables: every upper-case name of the environment list.
while IFS= read -r variable; do
  grep -qF -- "$variable" <<<"$text" || missing+=("variable $variable")
done < <(sed -n '/^Environment:/,$p' <<<"$usage" | grep -oE '\b[A-Z][A-Z0-9_]{2,}\b' | sort -u)
# A second start: brought back, and "/I" in capitals for a second bar.
grep -qi 'again while it runs brings the running bar' <<<"$(tr '\n' ' ' <<<"$text")" ||
  missing+=("what a second start does")
grep -qi '/I in capitals a second bar' <<<"$(tr '\n' ' ' <<<"$text" | tr -s ' ')" ||
  missing+=("/I in capitals allowing a second bar")
if ((${#missing[@]})); then
  printf 'qxbar(1) lacks: %s\n' "${missing[@]}" >&2
  exit 1
fi
echo "qxbar(1) names every option and variable of qxbar --help"
