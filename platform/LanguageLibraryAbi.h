#pragma once
/* The one C interface every language library exports. A library is a
 * shared object whose entry point tav_lang_resources() returns a table of
 * its strings (UTF-16), images (RGBA) and dialog texts. The loader accepts a
 * file only when the entry point exists and the table carries the magic and
 * the interface version below. Kept to plain C so a library can be built by
 * any toolchain. */
#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define TAV_LANG_MAGIC 0x474E4C54u /* "TLNG" */
#define TAV_LANG_INTERFACE_VERSION 1u
#define TAV_LANG_ENTRY_POINT "tav_lang_resources"

/* One string resource; text is zero-terminated UTF-16. */
struct TavLangString {
  uint32_t id;
  const char16_t* text;
};

enum TavLangImageKind { TAV_LANG_BITMAP = 1, TAV_LANG_ICON = 2 };

/* One image resource: width * height pixels, 4 bytes each (R, G, B, A),
 * rows from top to bottom. Bitmaps are opaque strips; their transparent
 * colour is the consumer's convention. */
struct TavLangImage {
  uint32_t id;
  uint32_t kind;
  uint32_t width;
  uint32_t height;
  const uint8_t* rgba;
};

/* A text of a dialog template: control 0 is the dialog's caption. */
struct TavLangDialogText {
  uint32_t dialog;
  uint32_t control;
  const char16_t* text;
};

struct TavLangResources {
  uint32_t magic;
  uint32_t interfaceVersion;
  const char* languageTag; /* e.g. "enu" */
  uint32_t stringCount;
  const struct TavLangString* strings;
  uint32_t imageCount;
  const struct TavLangImage* images;
  uint32_t dialogTextCount;
  const struct TavLangDialogText* dialogTexts;
};

typedef const struct TavLangResources* (*TavLangResourcesFn)(void);

#ifdef __cplusplus
}
#endif
