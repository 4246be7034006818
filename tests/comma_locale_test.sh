#!/usr/bin/env bash
# The typed-value tests in a German locale, whose decimal separator is a comma, as a host that sets
# LC_NUMERIC runs them. The locale is compiled from the locales package's sources into the build folder
# (LOCPATH points there), so this runs without root and without a locale generated on the machine.
set -u
tests="$1" locales="$2"
locale="de_DE.UTF-8"

if [ ! -f "$locales/$locale/LC_NUMERIC" ]; then
    mkdir -p "$locales"
    # localedef exits 1 on mere warnings, so what counts is the locale it leaves behind.
    localedef -i de_DE -f UTF-8 "$locales/$locale" >"$locales/localedef.log" 2>&1
    if [ ! -f "$locales/$locale/LC_NUMERIC" ]; then
        echo "SKIP: cannot compile $locale (the locales package holds its sources): $(tail -n 1 "$locales/localedef.log")"
        exit 77
    fi
fi

output=$(LOCPATH="$locales" "$tests" --gtest_filter='ValueParser.*' 2>&1)
status=$?
echo "$output"
[ $status -eq 0 ] || exit $status
# A test that skipped itself here did not find the locale it was given: that is a failure, not a skip.
if grep -q '^\[  SKIPPED \]' <<<"$output"; then
    echo "FAIL: the tests did not run in $locale"
    exit 1
fi
