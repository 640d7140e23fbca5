/* The one translation unit that compiles the Ogg Vorbis decoder; every other file includes
   stb_vorbis.h with STB_VORBIS_HEADER_ONLY defined. */
#include <stb_vorbis.h>
