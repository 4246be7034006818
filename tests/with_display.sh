#!/usr/bin/env bash
# Runs a command under a virtual X server with a window manager: with_display.sh COMMAND [ARGS...]
set -u
source "$(dirname "${BASH_SOURCE[0]}")/virtual_display.sh"
start_virtual_display || exit $?
"$@"
