# Writes a C++ source holding files as byte arrays, for a program that
# serves them without finding them on disk. Run as a script:
#   cmake -DOUTPUT=out.cpp -DSOURCE_DIR=dir -DFILES="a.html|b.js" -P EmbedFiles.cmake
# The source defines zento::screen::webFiles() (tools/zento/screen/WebFiles.h).
string(REPLACE "|" ";" FILES "${FILES}")
set(body "")
set(table "")
set(index 0)
foreach(name IN LISTS FILES)
  file(READ "${SOURCE_DIR}/${name}" hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(APPEND body "const unsigned char kFile${index}[] = {${bytes}0};\n")
  string(APPEND table "    {\"${name}\", {reinterpret_cast<const char*>(kFile${index}), ${size}}},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE "${OUTPUT}.new"
"// Made by cmake/EmbedFiles.cmake from ${SOURCE_DIR}; do not edit.
#include \"tools/zento/screen/WebFiles.h\"
namespace zento::screen {
namespace {
${body}
const WebFile kFiles[] = {
${table}};
} // namespace
std::span<const WebFile> webFiles() { return kFiles; }
} // namespace zento::screen
")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
