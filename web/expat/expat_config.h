/* What expat's configure script would find for the browser build (emscripten). */
#ifndef PELVARO_EXPAT_CONFIG_H
#define PELVARO_EXPAT_CONFIG_H

#define BYTEORDER 1234
#define HAVE_MEMMOVE 1
#define XML_NS 1
#define XML_DTD 1
#define XML_CONTEXT_BYTES 1024
/* The reader gives every parser a salt from the browser's randomness (XML_SetHashSalt), so
   expat's own source of entropy is never asked; its getrandom() branch clashes with
   emscripten's headers. */
#define XML_POOR_ENTROPY 1

#endif
