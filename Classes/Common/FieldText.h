// The fixed text fields of the wire records and of the client state: a text
// fills its field up to a NUL, or to the field's end when it is full.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The bytes of a field up to its NUL or its end ("" for no field).
std::string FieldText(const char* field, size_t capacity);

// Copies a UTF-8 text into a field: zero-filled, at most capacity - 1 bytes
// cut as CutUtf8 cuts (whole well-formed characters), so the field always
// ends with its NUL.
void PutUtf8Field(char* field, size_t capacity, std::string_view utf8);
