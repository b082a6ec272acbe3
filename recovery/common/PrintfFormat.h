#pragma once
// Lets the compiler check printf-style arguments. The Windows build uses
// MinGW's own printf family, which takes the C99 formats ("%zu"): GCC
// checks those as "gnu_printf" there.
#if defined(__MINGW32__)
#define RB_PRINTF_FORMAT(formatIndex, firstArgument) \
  __attribute__((format(gnu_printf, formatIndex, firstArgument)))
#else
#define RB_PRINTF_FORMAT(formatIndex, firstArgument) \
  __attribute__((format(printf, formatIndex, firstArgument)))
#endif
