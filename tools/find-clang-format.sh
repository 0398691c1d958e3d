# Sourced by the scripts that format: sets clang_format to a clang-format of version
# 14, the one the tree is formatted with (other versions lay some code out otherwise),
# or fails naming the Debian package that has it.
if command -v clang-format-14 >/dev/null; then
    clang_format=clang-format-14
elif command -v clang-format >/dev/null && [[ $(clang-format --version) == *"version 14."* ]]; then
    clang_format=clang-format
else
    echo "clang-format 14 is needed: apt-get install clang-format-14" >&2
    exit 1
fi
