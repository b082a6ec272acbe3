# The one source of a language library's texts is its text file (see
# lang/tav4/enu.txt for the lines it holds). From it this file writes, when
# CMake configures the build, the table source of a POSIX library or the
# resource script of a Windows one, so a text is written once for both.

# An edit of a source file configures the build again (in a build; a script
# run with cmake -P has no build to configure).
function(rb_language_source_read file)
  if(NOT CMAKE_SCRIPT_MODE_FILE)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
  endif()
endfunction()

# rb_read_language_text(<file> <prefix>)
# Reads the text file into variables of the caller:
#   <prefix>_TAG, <prefix>_LANGUAGE, <prefix>_FONT_SIZE, <prefix>_FONT_NAME,
#   <prefix>_IMAGES ("recovery" or empty),
#   <prefix>_STRINGS (ids in file order) and <prefix>_STRING_<id>,
#   <prefix>_DIALOG_TEXTS ("<template>_<control>" in file order) and
#   <prefix>_DIALOG_<template>_<control>.
# Texts keep their escapes ("\n", "\\"); a line the file may not hold stops
# the configuration with the file and line number.
function(rb_read_language_text file prefix)
  file(READ ${file} content)
  rb_language_source_read(${file})
  foreach(field TAG LANGUAGE FONT_SIZE FONT_NAME IMAGES STRINGS DIALOG_TEXTS)
    set(${field} "")
  endforeach()
  set(number 0)
  # Line by line without CMake lists, so a ";" or "[" of a text stays as it is.
  while(NOT content STREQUAL "")
    math(EXPR number "${number} + 1")
    string(FIND "${content}" "\n" end)
    if(end EQUAL -1)
      set(line "${content}")
      set(content "")
    else()
      string(SUBSTRING "${content}" 0 ${end} line)
      math(EXPR end "${end} + 1")
      string(SUBSTRING "${content}" ${end} -1 content)
    endif()
    string(REGEX REPLACE "\r$" "" line "${line}")
    if(line STREQUAL "" OR line MATCHES "^#")
      continue()
    endif()
    # Escapes are taken from the left: in a text "\\n" is a backslash and an "n".
    string(REGEX REPLACE "\\\\[n\\\\]" "" unescaped "${line}")
    if(unescaped MATCHES "\\\\")
      message(FATAL_ERROR "${file}:${number}: only \\n and \\\\ may follow a backslash")
    endif()
    if(line MATCHES "^tag ([a-z][a-z][a-z])$")
      set(TAG ${CMAKE_MATCH_1})
    elseif(line MATCHES "^language (0x[0-9a-fA-F][0-9a-fA-F][0-9a-fA-F][0-9a-fA-F])$")
      set(LANGUAGE ${CMAKE_MATCH_1})
    elseif(line MATCHES "^font ([0-9]+) ([A-Za-z0-9 ]+)$")
      set(FONT_SIZE ${CMAKE_MATCH_1})
      set(FONT_NAME "${CMAKE_MATCH_2}")
    elseif(line MATCHES "^images (recovery)$")
      set(IMAGES ${CMAKE_MATCH_1})
    elseif(line MATCHES "^string ([0-9]+) (.+)$")
      set(key ${CMAKE_MATCH_1})
      if(key GREATER 65535 OR DEFINED STRING_${key})
        message(FATAL_ERROR "${file}:${number}: string ${key} is out of range or given twice")
      endif()
      set(STRING_${key} "${CMAKE_MATCH_2}")
      list(APPEND STRINGS ${key})
    elseif(line MATCHES "^dialog ([0-9]+) ([0-9]+) (.+)$")
      set(key ${CMAKE_MATCH_1}_${CMAKE_MATCH_2})
      if(CMAKE_MATCH_1 GREATER 65535 OR CMAKE_MATCH_2 GREATER 65535 OR DEFINED DIALOG_${key})
        message(FATAL_ERROR "${file}:${number}: dialog text ${key} is out of range or given twice")
      endif()
      set(DIALOG_${key} "${CMAKE_MATCH_3}")
      list(APPEND DIALOG_TEXTS ${key})
    else()
      message(FATAL_ERROR "${file}:${number}: not a line of a language text file: ${line}")
    endif()
  endwhile()
  if(TAG STREQUAL "" OR LANGUAGE STREQUAL "")
    message(FATAL_ERROR "${file}: the tag and the language are missing")
  endif()
  foreach(field TAG LANGUAGE FONT_SIZE FONT_NAME IMAGES STRINGS DIALOG_TEXTS)
    set(${prefix}_${field} "${${field}}" PARENT_SCOPE)
  endforeach()
  foreach(key IN LISTS STRINGS)
    set(${prefix}_STRING_${key} "${STRING_${key}}" PARENT_SCOPE)
  endforeach()
  foreach(key IN LISTS DIALOG_TEXTS)
    set(${prefix}_DIALOG_${key} "${DIALOG_${key}}" PARENT_SCOPE)
  endforeach()
endfunction()

# rb_write_language_table(<file> <output .cpp>)
# The table source of a POSIX library (see lang/LanguageTable.h).
function(rb_write_language_table file output)
  rb_read_language_text(${file} T)
  set(strings "")
  foreach(key IN LISTS T_STRINGS)
    string(REPLACE "\"" "\\\"" text "${T_STRING_${key}}")
    string(APPEND strings "    {${key}, u\"${text}\"},\n")
  endforeach()
  set(dialogTexts "")
  foreach(key IN LISTS T_DIALOG_TEXTS)
    string(REPLACE "_" ", " ids "${key}")
    string(REPLACE "\"" "\\\"" text "${T_DIALOG_${key}}")
    string(APPEND dialogTexts "    {${ids}, u\"${text}\"},\n")
  endforeach()
  if(dialogTexts STREQUAL "")
    set(dialogSpan "{}")
  else()
    set(dialogTexts "constexpr TavLangDialogText kDialogTexts[] = {\n${dialogTexts}};\n")
    set(dialogSpan "kDialogTexts")
  endif()
  if(T_IMAGES STREQUAL "recovery")
    set(images true)
  else()
    set(images false)
  endif()
  file(CONFIGURE OUTPUT ${output} CONTENT [=[
// Generated from @file@ when the build is configured: edit that file.
#include "lang/LanguageTable.h"

namespace {

constexpr TavLangString kStrings[] = {
@strings@};

@dialogTexts@
}  // namespace

const LanguageTableSource kLanguageTable{"@T_TAG@", kStrings, @dialogSpan@, @images@};
]=] @ONLY)
endfunction()

# A text as a resource script's quoted string (UTF-8, code page 65001).
function(rb_resource_string text out)
  string(REPLACE "\"" "\"\"" text "${text}")
  set(${out} "\"${text}\"" PARENT_SCOPE)
endfunction()

# rb_write_language_resources(<file> <dialog templates or ""> <output .rc>)
# The resource script of a Windows library: its string table, the dialog
# templates (a script whose @RB_DIALOG_<template>_<control>@ take the
# texts and @RB_DIALOG_FONT@ the font line) and the recovery images. The
# version resource comes from rb_add_version_record.
function(rb_write_language_resources file dialogs output)
  rb_read_language_text(${file} T)
  math(EXPR primary "${T_LANGUAGE} & 0x3ff")
  math(EXPR secondary "${T_LANGUAGE} >> 10")
  set(strings "")
  foreach(key IN LISTS T_STRINGS)
    rb_resource_string("${T_STRING_${key}}" text)
    string(APPEND strings "  ${key}, ${text}\n")
  endforeach()
  set(templates "")
  if(NOT dialogs STREQUAL "")
    rb_language_source_read(${dialogs})
    file(READ ${dialogs} templates)
    string(REGEX MATCHALL "@RB_DIALOG_[0-9]+_[0-9]+@" wanted "${templates}")
    foreach(placeholder IN LISTS wanted)
      string(REGEX REPLACE "@RB_DIALOG_([0-9_]+)@" "\\1" key "${placeholder}")
      rb_resource_string("${T_DIALOG_${key}}" RB_DIALOG_${key})
    endforeach()
    set(RB_DIALOG_FONT "FONT ${T_FONT_SIZE}, \"${T_FONT_NAME}\", 0, 0, 0x1")
    string(CONFIGURE "${templates}" templates @ONLY)
  endif()
  set(images "")
  if(T_IMAGES STREQUAL "recovery")
    set(images "129 BITMAP \"${RB_LANG_SOURCE_DIR}/images/checkbox129.bmp\"\n130 ICON \"${RB_LANG_SOURCE_DIR}/images/recovery130.ico\"\n")
  endif()
  file(CONFIGURE OUTPUT ${output} CONTENT [=[
// Generated from @file@ when the build is configured: edit that file.
#pragma code_page(65001)
#include <windows.h>
#include <commctrl.h>

LANGUAGE @primary@, @secondary@

STRINGTABLE
BEGIN
@strings@END

@templates@
@images@
]=] @ONLY)
endfunction()
