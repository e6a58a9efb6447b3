// Code page 936 texts to and from UTF-16LE bytes, with the terminator rules of
// the second request routine. Pure functions; any thread.
#pragma once

#include "text/Text.h"

// The UTF-16LE bytes of `text` read as code page 936, with a terminating zero
// unit (two zero bytes). The empty text gives empty bytes, without a
// terminator. The text ends at its first zero byte (a text that starts with
// one gives the terminator alone). Each character becomes one unit; a pair
// that code page 936 does not assign, or a lone lead byte at the end, is "?".
Bytes TextToWide936(const Text& text);

// The code page 936 text of UTF-16LE bytes, up to the first zero unit or the
// end of the bytes (an odd last byte is no unit). A base character followed
// by combining marks is first written as its precomposed character where one
// exists; a character that code page 936 cannot hold becomes "?". The text
// ends at its first zero byte.
Text WideToText936(const Bytes& wide);
