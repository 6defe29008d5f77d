/*
 * Resolves names against a resource root, reads and writes whole files, and converts XML property
 * lists to and from Value trees. Readers and writers share fullPath, which prefixes relative names
 * with the root and leaves absolute ones alone. writePlist saves through writeBytesAtomic, which
 * fills a temporary file beside the target and renames it into place; removeStaleTemporaries later
 * clears those left by dead processes. m_mutex covers the root, the writable path and the test
 * failure setting. It is not recursive, so fullPath must be called without holding it.
 */
#include "engine/services/Files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <pugixml.hpp>
#include <sstream>
#include <system_error>

#include "engine/base/Log.h"

namespace eng {

namespace fs = std::filesystem;

namespace {

constexpr const char* kTag = "Files";
// A temporary file of an atomic write is "<target><mark><pid>.<n>".
constexpr const char* kTempMark = ".tmp.";
constexpr const char* kDefaultWritableFolder = "hall-client";
// Deeper property lists are refused rather than read with unbounded recursion.
constexpr int kMaxPlistDepth = 64;

// fullPath joins root and name by plain concatenation and relies on this trailing slash.
std::string withSlash(std::string dir) {
    if (dir.empty() || dir.back() != '/') {
        dir.push_back('/');
    }
    return dir;
}

// Normalising works on the text alone: with /home as the current directory, "a/../b" becomes
// "/home/b/". Symbolic links are not followed and the folder need not exist. If no absolute form
// can be had, the text is kept as given.
std::string absoluteDir(std::string_view dir) {
    std::error_code ec;
    fs::path p = fs::absolute(fs::path(std::string(dir)), ec);
    if (ec) {
        return withSlash(std::string(dir));
    }
    return withSlash(p.lexically_normal().string());
}

// The environment variable wins over the built-in folder, and that over the current directory. A
// variable that is set but empty counts as unset.
std::string defaultResourceRoot() {
    if (const char* env = std::getenv("HALL_RESOURCE_DIR"); env && *env) {
        return absoluteDir(env);
    }
#ifdef HALL_DEFAULT_RESOURCE_DIR
    return absoluteDir(HALL_DEFAULT_RESOURCE_DIR);
#else
    return absoluteDir(".");
#endif
}

std::string defaultWritablePath() {
    if (const char* home = std::getenv("HOME"); home && *home) {
        return absoluteDir(std::string(home) + "/.local/share/" + kDefaultWritableFolder);
    }
    return absoluteDir(std::string("./") + kDefaultWritableFolder);
}

// write may take fewer bytes than offered, so the loop moves on by what was taken, and a call
// interrupted by a signal is repeated. After false, part of the data may already be in the file.
bool writeAllFd(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// parseNode and parseDict call each other, one level deeper for each nested value. The caller
// starts with *ok true; once it turns false, each level returns at once and the partly built
// containers are dropped.
Value parseNode(const pugi::xml_node& node, int depth, bool* ok);

Value parseDict(const pugi::xml_node& node, int depth, bool* ok) {
    ValueMap map;
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        // Comments and loose text between elements are skipped.
        if (child.type() != pugi::node_element) {
            continue;
        }
        if (std::strcmp(child.name(), "key") != 0) {
            *ok = false;
            return Value();
        }
        std::string key = child.text().get();
        pugi::xml_node valueNode = child.next_sibling();
        while (valueNode && valueNode.type() != pugi::node_element) {
            valueNode = valueNode.next_sibling();
        }
        // A last key without a value, or two keys in a row, fails the whole list instead of
        // shifting the later pairs.
        if (!valueNode || std::strcmp(valueNode.name(), "key") == 0) {
            *ok = false;
            return Value();
        }
        // A key that occurs twice keeps its later value.
        map[key] = parseNode(valueNode, depth + 1, ok);
        if (!*ok) {
            return Value();
        }
        // Continues from the value, so the loop's own step lands on what follows the pair.
        child = valueNode;
    }
    return Value(std::move(map));
}

Value parseNode(const pugi::xml_node& node, int depth, bool* ok) {
    // The top value has depth 0, so one at depth 64 is still read and one at 65 is refused.
    if (depth > kMaxPlistDepth) {
        *ok = false;
        return Value();
    }
    const char* name = node.name();
    if (std::strcmp(name, "dict") == 0) {
        return parseDict(node, depth, ok);
    }
    if (std::strcmp(name, "array") == 0) {
        ValueVector items;
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element) {
                continue;
            }
            items.push_back(parseNode(child, depth + 1, ok));
            if (!*ok) {
                return Value();
            }
        }
        return Value(std::move(items));
    }
    if (std::strcmp(name, "string") == 0 || std::strcmp(name, "date") == 0 ||
        std::strcmp(name, "data") == 0) {
        // Dates and data stay plain text: nothing is decoded, and writeNode would write them back
        // as strings.
        return Value(std::string(node.text().get()));
    }
    if (std::strcmp(name, "integer") == 0) {
        // Wrapping the text in a Value borrows that class's conversion from text to number.
        return Value(Value(std::string(node.text().get())).asInt64());
    }
    if (std::strcmp(name, "real") == 0) {
        return Value(Value(std::string(node.text().get())).asDouble());
    }
    if (std::strcmp(name, "true") == 0) {
        return Value(true);
    }
    if (std::strcmp(name, "false") == 0) {
        return Value(false);
    }
    *ok = false;
    return Value();
}

void writeNode(pugi::xml_node parent, const Value& value) {
    switch (value.type()) {
        case Value::Type::Bool:
            parent.append_child(value.asBool() ? "true" : "false");
            break;
        case Value::Type::Int:
            parent.append_child("integer").text().set(value.asString().c_str());
            break;
        case Value::Type::Float:
            parent.append_child("real").text().set(value.asString().c_str());
            break;
        // Null has no element of its own here; it is written as a string and reads back as one.
        case Value::Type::Null:
        case Value::Type::String:
            parent.append_child("string").text().set(value.asString().c_str());
            break;
        case Value::Type::Array: {
            pugi::xml_node array = parent.append_child("array");
            for (const Value& item : value.asArray()) {
                writeNode(array, item);
            }
            break;
        }
        case Value::Type::Dict: {
            pugi::xml_node dict = parent.append_child("dict");
            // Each key goes directly before its value, the order parseDict insists on.
            for (const auto& [key, item] : value.asDict()) {
                dict.append_child("key").text().set(key.c_str());
                writeNode(dict, item);
            }
            break;
        }
    }
}

}  // namespace

Files& Files::shared() {
    static Files instance;
    return instance;
}

Files::Files() : m_root(defaultResourceRoot()) {}

// The path is made absolute before the lock is taken, so a later change of the current directory
// does not move the root.
void Files::setResourceRoot(std::string_view dir) {
    std::string root = absoluteDir(dir);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_root = std::move(root);
}

std::string Files::resourceRoot() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_root;
}

void Files::setWritablePath(std::string_view dir) {
    std::string path = absoluteDir(dir);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_writable = std::move(path);
}

// The default is chosen on first use, so a path set earlier keeps it from being worked out at all.
// The folder is checked on each call, outside the lock, which brings back one deleted meanwhile.
// If it cannot be created, that is logged and the path is returned all the same.
std::string Files::writablePath() const {
    std::string path;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_writable.empty()) {
            m_writable = defaultWritablePath();
        }
        path = m_writable;
    }
    std::error_code ec;
    if (!fs::is_directory(path, ec)) {
        fs::create_directories(path, ec);
        if (ec) {
            ENG_LOGE(kTag, "cannot create the writable path %s: %s", path.c_str(), ec.message().c_str());
        }
    }
    return path;
}

// With root "/data/", "ui/a.png" becomes "/data/ui/a.png". An empty name would give the root
// folder itself, which is why exists, readBytes and readText turn it away first.
std::string Files::fullPath(std::string_view name) const {
    if (!name.empty() && name.front() == '/') {
        return std::string(name);
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_root + std::string(name);
}

// Keeps the slash, so a file name can be appended directly: "ui/fish.plist" gives "ui/", "/a"
// gives "/" and "a" gives an empty string.
std::string Files::folderOf(std::string_view name) {
    const size_t slash = name.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(name.substr(0, slash + 1));
}

bool Files::exists(std::string_view name) const {
    if (name.empty()) {
        return false;
    }
    std::error_code ec;
    // Folders do not count, links to regular files do, and a failed query reads as false.
    return fs::is_regular_file(fullPath(name), ec);
}

namespace {

// Reads a whole regular file into a byte container (vector or string): one
// open, one size query and reads straight into the container.
template <class Bytes>
bool readWhole(const std::string& path, Bytes* out) {
    // Old contents go first, and a failed read ends with an empty container, so a caller is not
    // left with part of a file.
    out->clear();
    // Non-blocking, so that a pipe or device of that name cannot hold the
    // caller; a regular file reads the same.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return false;
    }
    // Type and size are asked of the open descriptor, not the path, so they describe the very file
    // being read even if the path is replaced meanwhile.
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    size_t used = 0;
    if (ok) {
        // The size read now; a file that grows meanwhile is read to its end.
        out->resize(static_cast<size_t>(st.st_size) + 1);
        // The extra byte lets the end be found without growing: 100 bytes go into a buffer of 101,
        // and the next read returns 0. It also keeps the size above zero, so doubling makes room
        // even for a file reported as empty.
        for (;;) {
            if (used == out->size()) {
                out->resize(out->size() * 2);
            }
            const ssize_t n = ::read(fd, out->data() + used, out->size() - used);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                ok = n == 0;
                break;
            }
            used += static_cast<size_t>(n);
        }
    }
    ::close(fd);
    out->resize(ok ? used : 0);
    return ok;
}

}  // namespace

bool Files::readBytes(std::string_view name, std::vector<uint8_t>* out) const {
    if (name.empty()) {
        out->clear();
        return false;
    }
    return readWhole(fullPath(name), out);
}

bool Files::readText(std::string_view name, std::string* out) const {
    if (name.empty()) {
        out->clear();
        return false;
    }
    return readWhole(fullPath(name), out);
}

// Writes in place: opening already empties the file, so a failure can leave it short or blank.
// writeBytesAtomic is the choice where the old contents matter. The folder must exist.
bool Files::writeBytes(std::string_view name, const void* data, size_t size) const {
    std::string path = fullPath(name);
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        ENG_LOGE(kTag, "cannot write %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    bool ok = writeAllFd(fd, static_cast<const uint8_t*>(data), size);
    // Some file systems report a write error only on closing, so the result of close counts too.
    // It stands first in the expression so that the descriptor is closed even after a failed
    // write.
    ok = (::close(fd) == 0) && ok;
    if (!ok) {
        ENG_LOGE(kTag, "writing %s failed", path.c_str());
    }
    return ok;
}

bool Files::writeText(std::string_view name, std::string_view text) const {
    return writeBytes(name, text.data(), text.size());
}

// The order matters: write, sync, close, then rename. Syncing before the rename keeps the final
// name from pointing at bytes that have not reached the disk, and a failure before it leaves the
// old file untouched.
bool Files::writeBytesAtomic(std::string_view name, const void* data, size_t size) const {
    static std::atomic<unsigned> counter{0};
    std::string path = fullPath(name);
    // The temporary file shares the target's folder because rename cannot cross file systems. The
    // process id separates processes and the counter separates calls within one, so simultaneous
    // writers do not share a file.
    std::string temp = path + kTempMark + std::to_string(::getpid()) + "." + std::to_string(counter++);
    long long failAfter;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        failAfter = m_failAfter;
    }
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        ENG_LOGE(kTag, "cannot write %s: %s", temp.c_str(), std::strerror(errno));
        return false;
    }
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    bool ok;
    // With the test setting at 10 and a size of 100, ten bytes are written and the error path
    // follows. A negative setting turns this off, and one of at least the size lets the write go
    // through.
    if (failAfter >= 0 && static_cast<unsigned long long>(failAfter) < size) {
        writeAllFd(fd, bytes, static_cast<size_t>(failAfter));
        ok = false;
    } else {
        ok = writeAllFd(fd, bytes, size) && ::fsync(fd) == 0;
    }
    ok = (::close(fd) == 0) && ok;
    if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
    }
    if (!ok) {
        ENG_LOGE(kTag, "writing %s failed; the previous file is kept", path.c_str());
        ::unlink(temp.c_str());
        return false;
    }
    // The rename lives in the directory: sync it too, so that the new name
    // survives a power loss and not only the new bytes.
    const std::string folder = folderOf(path);
    const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new file is already in place here, so a failed folder sync is only logged and the call
    // still succeeds.
    if (dir < 0 || ::fsync(dir) != 0) {
        ENG_LOGW(kTag, "the folder of %s could not be synced: %s", path.c_str(), std::strerror(errno));
    }
    if (dir >= 0) {
        ::close(dir);
    }
    return true;
}

// Looks only in the target's own folder and only at names made of its file name and the mark.
// Returns how many files it removed.
int Files::removeStaleTemporaries(std::string_view name) const {
    const std::string path = fullPath(name);
    const fs::path target(path);
    const std::string prefix = target.filename().string() + kTempMark;
    std::error_code ec;
    fs::directory_iterator it(target.has_parent_path() ? target.parent_path() : fs::path("."), ec);
    int removed = 0;
    // A folder that cannot be opened leaves the loop unentered, and an error on the way ends it,
    // with the files removed so far still counted.
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string file = it->path().filename().string();
        if (file.compare(0, prefix.size(), prefix) != 0) {
            continue;
        }
        // "<pid>.<n>": the writer's process id decides whether it is stale.
        const char* digits = file.c_str() + prefix.size();
        char* end = nullptr;
        // For the target "save.plist", the file "save.plist.tmp.4711.3" leaves "4711.3" after the
        // prefix: process 4711, with the dot required behind it. Names that do not fit are left
        // alone.
        const long pid = std::strtol(digits, &end, 10);
        if (end == digits || *end != '.' || pid <= 0) {
            continue;
        }
        // Signal 0 delivers nothing and only asks whether the process exists; EPERM means it does
        // but belongs to another user. A number since reused by another process counts as alive,
        // so that file stays for now.
        const bool writerAlive = ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
        if (writerAlive) {
            continue;  // a write in progress, or a live process's own file
        }
        std::error_code removeError;
        if (fs::remove(it->path(), removeError)) {
            ++removed;
        }
    }
    if (removed > 0) {
        ENG_LOGI(kTag, "removed %d stale temporary file(s) of %s", removed, path.c_str());
    }
    return removed;
}

void Files::setAtomicWriteFailureForTest(long long bytesBeforeFailure) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failAfter = bytesBeforeFailure;
}

// error is written only on failure, so parsePlist hands in an empty string and tests that
// afterwards.
Value Files::parsePlistQuietly(const void* data, size_t size, std::string* error) {
    if (!data || size == 0) {
        *error = "it is empty";
        return Value();
    }
    pugi::xml_document doc;
    pugi::xml_parse_result result = doc.load_buffer(data, size);
    if (!result) {
        *error = std::string("malformed XML: ") + result.description() + " at offset " +
                 std::to_string(static_cast<long long>(result.offset));
        return Value();
    }
    pugi::xml_node root = doc.document_element();
    if (root && std::strcmp(root.name(), "plist") == 0) {
        // Steps from the plist wrapper to its first element; further ones are ignored. A document
        // whose root is the value itself, such as a bare dict, is accepted too.
        root = root.find_child([](const pugi::xml_node& n) { return n.type() == pugi::node_element; });
    }
    if (!root) {
        *error = "it holds no value";
        return Value();
    }
    bool ok = true;
    Value value = parseNode(root, 0, &ok);
    if (!ok) {
        *error = "it has an unknown or misplaced element, or is nested too deeply";
        return Value();
    }
    return value;
}

Value Files::parsePlist(const void* data, size_t size, std::string_view origin) {
    std::string error;
    Value value = parsePlistQuietly(data, size, &error);
    if (!error.empty()) {
        std::string where(origin);
        ENG_LOGE(kTag, "property list %s is unusable: %s", where.c_str(), error.c_str());
    }
    return value;
}

// Resolving first puts the full path in the log. readBytes leaves it unchanged because it begins
// with a slash. An empty name becomes the root folder, which is not a regular file and so fails to
// read.
Value Files::readPlist(std::string_view name) const {
    std::vector<uint8_t> bytes;
    std::string path = fullPath(name);
    if (!readBytes(path, &bytes)) {
        ENG_LOGE(kTag, "cannot read property list %s", path.c_str());
        return Value();
    }
    return parsePlist(bytes.data(), bytes.size(), path);
}

// An unreadable list, one whose top value is not a dict and an empty dict all give an empty map;
// readPlist tells them apart.
ValueMap Files::readPlistDict(std::string_view name) const {
    Value value = readPlist(name);
    if (value.type() != Value::Type::Dict) {
        return ValueMap();
    }
    return value.asDict();
}

// Adds the plist wrapper that parsePlistQuietly takes off again. The encoding passed to save must
// match the one declared above it.
std::string Files::plistText(const Value& value) {
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    pugi::xml_node plist = doc.append_child("plist");
    plist.append_attribute("version") = "1.0";
    writeNode(plist, value);
    std::ostringstream out;
    doc.save(out, "\t", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

// The text is complete before any file is opened, and a failed write keeps the previous list.
bool Files::writePlist(std::string_view name, const Value& value) const {
    std::string text = plistText(value);
    return writeBytesAtomic(name, text.data(), text.size());
}

}  // namespace eng
