# The C++ files the house style applies to: every .cpp and .h under the source folders, or those
# of the given files. Written NUL-separated, for xargs -0. Sourced by format.sh and
# check-format.sh, so that what is formatted is exactly what is checked.
formatted_files() {
  if [ $# -gt 0 ]; then
    printf '%s\0' "$@"
  else
    git ls-files -z --cached --others --exclude-standard -- \
      'core/*.cpp' 'core/*.h' 'cli/*.cpp' 'cli/*.h' 'app/*.cpp' 'app/*.h' \
      'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h'
  fi
}
