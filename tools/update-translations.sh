#!/usr/bin/env bash
# Collects the texts meant for people from the sources into po/tagrove.pot and merges them into each
# po/LANG.po, where a translator then fills in what is new. With --check, changes nothing and fails
# when a catalogue lacks a translation of a text, or holds one marked fuzzy.
set -euo pipefail
shopt -s nullglob
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
find cli core registry image exchange ui desktop extensions -name '*.cpp' -o -name '*.h' | LC_ALL=C sort >"$work/sources"
xgettext --files-from="$work/sources" --language=C++ --from-code=UTF-8 --add-comments=TRANSLATORS --add-location=file \
    --keyword=Translate --keyword=ToTranslate --keyword=tr --keyword=QT_TR_NOOP --keyword=QT_TRANSLATE_NOOP:2 \
    --keyword=translate:2 --keyword=dgettext:2 --keyword=PageText \
    --package-name=Tagrove --output="$work/tagrove.pot"
status=0
for catalogue in po/*.po; do
    if [ "${1:-}" = "--check" ]; then
        msgmerge --quiet --no-fuzzy-matching "$catalogue" "$work/tagrove.pot" -o "$work/merged.po"
        missing=$(msgattrib --untranslated --no-obsolete "$work/merged.po" | grep -c '^msgid ' || true)
        fuzzy=$(msgattrib --only-fuzzy --no-obsolete "$catalogue" | grep -c '^msgid ' || true)
        # Each count holds the catalogue's header entry when there is anything at all.
        if [ "$missing" -gt 0 ] || [ "$fuzzy" -gt 0 ]; then
            echo "$catalogue: $((missing > 0 ? missing - 1 : 0)) texts untranslated, $((fuzzy > 0 ? fuzzy - 1 : 0)) fuzzy:" >&2
            msgattrib --untranslated --no-obsolete "$work/merged.po" | grep -A1 '^msgid ' | head -40 >&2
            status=1
        fi
    else
        msgmerge --quiet --update --backup=none --add-location=file "$catalogue" "$work/tagrove.pot"
    fi
done
[ "${1:-}" = "--check" ] || cp "$work/tagrove.pot" po/tagrove.pot
exit $status
