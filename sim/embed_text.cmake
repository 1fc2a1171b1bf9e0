# Turns a text file into a C++ source that defines it as a character array, so that
# the binary carries it (the bundled scenarios, the live page's files). Bytes past
# ASCII (UTF-8 text) are spelt char(0x..). Run with -DINPUT= -DOUTPUT= -DSYMBOL=.
file(READ ${INPUT} bytes HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${bytes}")
string(REGEX REPLACE "0x([89a-f].)," "char(0x\\1)," bytes "${bytes}")
string(REGEX REPLACE "((char\\()?0x..\\)?,(char\\()?0x..\\)?,(char\\()?0x..\\)?,(char\\()?0x..\\)?,(char\\()?0x..\\)?,(char\\()?0x..\\)?,(char\\()?0x..\\)?,(char\\()?0x..\\)?,)" "\\1\n  " bytes "${bytes}")
file(WRITE ${OUTPUT}.tmp "// Generated from ${INPUT}; do not edit.\n#include <cstddef>\nnamespace sim {\nextern const char ${SYMBOL}[];\nextern const std::size_t ${SYMBOL}_size;\nconst char ${SYMBOL}[] = {\n  ${bytes}0x00};\nconst std::size_t ${SYMBOL}_size = sizeof(${SYMBOL}) - 1;\n}  // namespace sim\n")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
