// A QR code of a text as a PNG picture, for the loopback web server's QR
// endpoint: black modules on white, a quiet zone of four modules.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace loopback {

// False when the text cannot be encoded or the picture not written.
bool QrPng(const std::string& text, int moduleSize, std::vector<uint8_t>* png);

}  // namespace loopback
