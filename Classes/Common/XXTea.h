// XXTEA (corrected block TEA) enciphering of a text, with the text's byte
// length appended as one more word, encoded in base64. It signs the web-pay
// query; the key text is padded with zeros to 16 bytes (only 16 are used).
#pragma once

#include <string>

std::string xxtea_encrypt(std::string data, std::string key);
// The reverse; "false_false" when the text does not decipher to a length that
// fits its data.
std::string xxtea_decrypt(std::string base64, std::string key);
