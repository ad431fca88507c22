/* Reading a stand-in's own tag, without a C run time. */
#include "tools/suite/StandinTag.h"

/* The compiler may call these for copies and zeroing even without a C run time. */
void* memset(void* d, int c, unsigned int n) {
  unsigned char* p = (unsigned char*)d;
  while (n--) *p++ = (unsigned char)c;
  return d;
}
void* memcpy(void* d, const void* s, unsigned int n) {
  unsigned char* p = (unsigned char*)d;
  const unsigned char* q = (const unsigned char*)s;
  while (n--) *p++ = *q++;
  return d;
}

static DWORD Read32(const unsigned char* p) {
  return (DWORD)p[0] | ((DWORD)p[1] << 8) | ((DWORD)p[2] << 16) | ((DWORD)p[3] << 24);
}
static DWORD Read16(const unsigned char* p) { return (DWORD)p[0] | ((DWORD)p[1] << 8); }

static BOOL ReadAt(HANDLE File, DWORD Offset, void* Buffer, DWORD Size, DWORD* Read) {
  /* With no high part given, INVALID_SET_FILE_POINTER means failure. A read that meets the end of
     the file still succeeds, so callers must look at Read. */
  if (SetFilePointer(File, (LONG)Offset, NULL, FILE_BEGIN) == INVALID_SET_FILE_POINTER) return FALSE;
  return ReadFile(File, Buffer, Size, Read, NULL);
}

/* The end of the image in the headers Head (Size bytes): the end of its last section's data. */
static DWORD ImageEnd(const unsigned char* Head, DWORD Size) {
  DWORD pe, sections, table, end = 0, i;
  if (Size < 0x40 || Head[0] != 'M' || Head[1] != 'Z') return 0;
  pe = Read32(Head + 0x3C);
  /* Size is at least 0x40 here, so Size - 24 cannot wrap; the 24 bytes are the signature and file
     header read below. */
  if (pe > Size - 24 || Head[pe] != 'P' || Head[pe + 1] != 'E' || Head[pe + 2] || Head[pe + 3]) return 0;
  sections = Read16(Head + pe + 6);
  table = pe + 24 + Read16(Head + pe + 20);
  /* Dividing the space left avoids an overflowing product: with 4096 bytes read and the table at
     376, up to 93 headers of 40 bytes fit. */
  if (table > Size || sections > (Size - table) / 40) return 0;
  for (i = 0; i < sections; ++i) {
    const unsigned char* s = Head + table + i * 40;
    DWORD last = Read32(s + 20) + Read32(s + 16);
    if (Read32(s + 16) && last > end) end = last;
  }
  return end;
}

BOOL ReadStandinTag(HMODULE Module, char Tag[STANDIN_TAG_SIZE]) {
  /* Headers must lie within these first 4096 bytes, or ImageEnd returns 0. The buffer is static,
     so calls share it. */
  static unsigned char head[4096];
  WCHAR path[MAX_PATH + 1];
  DWORD n = GetModuleFileNameW(Module, path, MAX_PATH);
  DWORD read = 0, end, i;
  const char* marker = STANDIN_TAG_MARKER;
  HANDLE file;
  BOOL ok = FALSE;
  /* A result of MAX_PATH means the path was cut off. */
  if (n == 0 || n >= MAX_PATH) return FALSE;
  path[n] = 0;
  file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                     OPEN_EXISTING, 0, NULL);
  if (file == INVALID_HANDLE_VALUE) return FALSE;
  if (ReadAt(file, 0, head, sizeof head, &read) && (end = ImageEnd(head, read)) != 0 &&
      ReadAt(file, end, Tag, STANDIN_TAG_SIZE - 1, &read)) {
    /* At most STANDIN_TAG_SIZE - 1 bytes were read, so the zero fits. A file ending with its image
       gives an empty Tag, which fails the marker test. */
    Tag[read] = 0;
    ok = TRUE;
    for (i = 0; marker[i]; ++i)
      if (Tag[i] != marker[i]) ok = FALSE;
  }
  CloseHandle(file);
  return ok;
}

BOOL StandinTagField(const char* Tag, const char* Key, char* Value, int ValueSize) {
  const char* line = Tag;
  /* An empty line or the terminating zero ends the search. */
  while (*line && *line != '\n') {
    const char* k = Key;
    const char* p = line;
    while (*k && *p == *k) ++p, ++k;
    /* The "=" must follow the whole key, so "name" does not match a line "names=x". */
    if (!*k && *p == '=') {
      int i = 0;
      ++p;
      while (*p && *p != '\n' && i < ValueSize - 1) Value[i++] = *p++;
      /* A value longer than ValueSize - 1 is cut and still returns TRUE; ValueSize must be at
         least 1. */
      Value[i] = 0;
      return TRUE;
    }
    while (*line && *line != '\n') ++line;
    if (*line) ++line;
  }
  return FALSE;
}
