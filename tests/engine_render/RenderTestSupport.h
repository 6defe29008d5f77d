// Shared helpers of the picture and drawing tests: a temporary resource root
// and writable path, and small picture files written on the fly.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/Types.h"

namespace eng::test {

// Writes a width × height PNG of one colour.
bool writePng(const std::string& path, int width, int height, const Color4B& fill);
// Writes a width × height JPEG of one grey level (baseline or progressive).
bool writeJpeg(const std::string& path, int width, int height, uint8_t grey, bool progressive = false);
// Bytes of a PNG whose header claims the given size (no real pixel data).
std::vector<uint8_t> pngHeaderClaiming(uint32_t width, uint32_t height);
std::vector<uint8_t> readFile(const std::string& path);
void writeFile(const std::string& path, const std::vector<uint8_t>& bytes);
void writeText(const std::string& path, const std::string& text);

// A fresh resource root and writable path per test, caches emptied before
// and after, the Director reset.
class PictureTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string res(const std::string& name) const { return (m_root / name).string(); }
    std::string writable(const std::string& name) const { return (m_root / "w" / name).string(); }

    std::filesystem::path m_root;

private:
    std::string m_oldRoot;
    std::string m_oldWritable;
};

}  // namespace eng::test
