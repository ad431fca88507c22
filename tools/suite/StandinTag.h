/* The tag of a stand-in file of the suite: a text block right after the end of the file's
   Windows image (or, for a file without an image, its whole content), written by the suite
   generator and read by the stand-in programs and libraries to learn what they stand in for:

     SUITE-STANDIN\n
     name=<the file's name in the package>\n
     kind=<log | window | resident | library>\n
     class=<window class, for kind window>\n
     \n

   followed by the file's name and a line feed, repeated up to the file's size. Shared by the
   generator (C++) and the stand-ins (C, without a C run time). */
#ifndef TOOLS_SUITE_STANDINTAG_H
#define TOOLS_SUITE_STANDINTAG_H

#define STANDIN_TAG_MARKER "SUITE-STANDIN\n"
/* Room for a whole tag block, terminating zero included. */
#define STANDIN_TAG_SIZE 512

/* Where the stand-in programs append their command lines, one line each: the name from their
   tag, a tab, the command line. */
#define STANDIN_RUN_LOG "C:\\SuiteStandinRuns.log"
/* The stand-in libraries' registrations: one key per registered library, named by its tag. */
#define STANDIN_REGISTERED_ROOT "SOFTWARE\\SuiteStandins"
#define STANDIN_REGISTERED_KEY STANDIN_REGISTERED_ROOT "\\Registered"

#ifdef _WIN32
#include <windows.h>

/* Reads the tag of the image file Module was loaded from into Tag (zero-terminated); FALSE when
   the file cannot be read or holds no tag after its image. */
BOOL ReadStandinTag(HMODULE Module, char Tag[STANDIN_TAG_SIZE]);

/* Copies the value of Key ("name", "kind", "class") from Tag into Value; FALSE when absent. */
BOOL StandinTagField(const char* Tag, const char* Key, char* Value, int ValueSize);
#endif

#endif
