// Base64 with the standard alphabet and "=" padding.
#pragma once

#include <string>

std::string base64_encode(const unsigned char* data, unsigned length);
// Decoding stops at the first "=" or at any character outside the alphabet;
// the bytes decoded up to there are returned.
std::string base64_decode(const std::string& text);
