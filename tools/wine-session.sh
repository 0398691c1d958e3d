# Sourced by the scripts that run Windows programs under Wine: sets loader (Wine's
# 64-bit loader) and WINEDEBUG, and readies the prefix and its server.
export WINEDEBUG=-all
loader=/usr/lib/wine/wine64
# One wineserver for the whole run: without it each program starts its own, and Wine
# stalls for seconds now and then.
# One already running for the prefix serves as well, and is left running.
# Both stay after the script, and keep no stream of it open: a reader of its output
# would otherwise wait for them.
if wineserver -p </dev/null >/dev/null 2>&1; then
    trap 'wineserver -k || true' EXIT
fi
# The first program in a fresh prefix creates it and starts its services, which takes
# a while: once, here.
"$loader" wineboot --init </dev/null >/dev/null 2>&1
