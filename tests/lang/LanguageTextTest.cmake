# The language text generator, run as a script: texts with quotes,
# semicolons and brackets reach both outputs intact, and a file it cannot
# read stops it with the file and line.
#   cmake -DSOURCE_DIR=<source> -DWORK_DIR=<scratch folder> -P LanguageTextTest.cmake
include(${SOURCE_DIR}/lang/LanguageText.cmake)
set(RB_LANG_SOURCE_DIR ${SOURCE_DIR}/lang)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

function(expect_contains file text)
  file(READ ${file} content)
  string(FIND "${content}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${file} lacks: ${text}")
  endif()
endfunction()

file(WRITE ${WORK_DIR}/good.txt [=[
# comment
tag tst
language 0x0411
font 9 MS UI Gothic
string 1 Say "yes"; [really] \\ and\nagain
string 2  leading space
dialog 102 0 Caption; [x]
]=])
file(WRITE ${WORK_DIR}/dialogs.rc "102 DIALOGEX 0, 0, 10, 10\nCAPTION @RB_DIALOG_102_0@\n@RB_DIALOG_FONT@\nBEGIN\nEND\n")
rb_write_language_table(${WORK_DIR}/good.txt ${WORK_DIR}/good.cpp)
expect_contains(${WORK_DIR}/good.cpp [=[{1, u"Say \"yes\"; [really] \\ and\nagain"},]=])
expect_contains(${WORK_DIR}/good.cpp [=[{2, u" leading space"},]=])
expect_contains(${WORK_DIR}/good.cpp [=[{102, 0, u"Caption; [x]"},]=])
expect_contains(${WORK_DIR}/good.cpp [=[kLanguageTable{"tst", kStrings, kDialogTexts, false}]=])
rb_write_language_resources(${WORK_DIR}/good.txt ${WORK_DIR}/dialogs.rc ${WORK_DIR}/good.rc)
expect_contains(${WORK_DIR}/good.rc [=[  1, "Say ""yes""; [really] \\ and\nagain"]=])
expect_contains(${WORK_DIR}/good.rc [=[LANGUAGE 17, 1]=])
expect_contains(${WORK_DIR}/good.rc [=[CAPTION "Caption; [x]"]=])
expect_contains(${WORK_DIR}/good.rc [=[FONT 9, "MS UI Gothic", 0, 0, 0x1]=])

# Each damaged file stops the generator, naming its line.
set(cases
  "tag tst\nlanguage 0x0409\nstring 1 a \\t tab\n|:3: only"
  "tag tst\nlanguage 0x0409\nstring 1 one\nstring 1 again\n|:4: string 1 is out of range or given twice"
  "tag tst\nlanguage 0x0409\nstrnig 1 typo\n|:3: not a line of a language text file"
  "string 1 no tag\n|the tag and the language are missing"
  "tag tst\nlanguage 0x0409\nstring 70000 big\n|:3: string 70000 is out of range")
set(index 0)
foreach(entry IN LISTS cases)
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 text)
  list(GET parts 1 expected)
  string(REPLACE "\\n" "\n" text "${text}")
  set(bad ${WORK_DIR}/bad${index}.txt)
  file(WRITE ${bad} "${text}")
  file(WRITE ${WORK_DIR}/run${index}.cmake
    "include(${SOURCE_DIR}/lang/LanguageText.cmake)\nrb_write_language_table(${bad} ${WORK_DIR}/bad${index}.cpp)\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -P ${WORK_DIR}/run${index}.cmake
    RESULT_VARIABLE result ERROR_VARIABLE error OUTPUT_QUIET)
  string(REGEX REPLACE "[ \n]+" " " error "${error}")  # CMake wraps long messages
  string(FIND "${error}" "${expected}" at)
  if(result EQUAL 0 OR at EQUAL -1)
    message(FATAL_ERROR "case ${index}: expected a stop with \"${expected}\", got ${result}: ${error}")
  endif()
  math(EXPR index "${index} + 1")
endforeach()
message(STATUS "language text generator: 5 damaged files refused, texts intact")
