#!/bin/sh
# The AppStream description and the menu entries as software centres read them: every remark
# of the validator counts, pedantic hints included; the file is named after its component; and
# every program the description launches has its menu entry beside it.
#
# Usage: check_metainfo.sh METAINFO_FILE APPLICATIONS_DIR
set -u
metainfo=$1
applications=$2
failed=0

report=$(appstreamcli validate --pedantic --strict --no-net --explain "$metainfo" 2>&1)
status=$?
if [ $status -ne 0 ] || printf '%s\n' "$report" | grep -Eq '^[[:space:]]*[EWIP]: '; then
    echo "appstreamcli validate --pedantic: $metainfo" >&2
    printf '%s\n' "$report" >&2
    failed=1
fi

id=$(sed -n 's:.*<id>\(.*\)</id>.*:\1:p' "$metainfo" | head -n 1)
if [ "$(basename "$metainfo")" != "$id.metainfo.xml" ]; then
    echo "$metainfo is not named after its component $id" >&2
    failed=1
fi

launchables=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$metainfo")
[ -n "$launchables" ] || { echo "$metainfo launches nothing" >&2; failed=1; }
for desktop in $launchables; do
    if [ ! -f "$applications/$desktop" ]; then
        echo "$metainfo launches $desktop, which is not in $applications" >&2
        failed=1
    elif ! desktop-file-validate "$applications/$desktop"; then
        failed=1
    fi
done
exit $failed
