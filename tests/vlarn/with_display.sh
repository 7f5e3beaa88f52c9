#!/bin/sh
# Runs a test program on a virtual X display of its own. Without xvfb-run the program runs
# as it is, and its window tests skip when no display opens.
if command -v xvfb-run >/dev/null 2>&1; then
    # A server number from the process id keeps parallel runs from racing for the same one.
    exec xvfb-run -a -n $(( $$ % 900 + 100 )) -s "-screen 0 1280x1024x24 -noreset" "$@"
fi
echo "with_display.sh: xvfb-run is not installed; window tests skip" >&2
exec "$@"
