/*
 * Builds the trees that scans are measured on. makeMetadataTree makes random folders and empty
 * sparse files with random names, sizes and times. makeMediaTree writes real MP3, JPEG, text, zip
 * and random-byte files. Each draws everything from one mt19937_64 seeded from its input, so the
 * same seed gives the same tree. Each writes a marker file beside the root when done; a later call
 * whose marker text matches reuses the tree, and any other call deletes and rebuilds it.
 */
#include "TreeGenerator.h"

#include <QBuffer>
#include <QImage>

#include <array>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <zip.h>

namespace QuorvaneBench {
namespace {

const char* const kSyllables[] = {"ka", "lo", "mi", "ne", "ru", "zex", "oq", "wy", "be", "co",
                                  "da", "fi", "gu", "ha", "jo", "pe",  "sa", "ti", "vu", "mar"};
const char* const kLetters[] = {"é", "ü", "ø", "ß", "ñ", "ç", "å", "ž", "ł", "ö"};
const char* const kExtensions[] = {".txt", ".jpg", ".mp3", ".doc",  ".pdf", ".png", ".c",
                                   ".h",   ".zip", ".log", ".html", "",     ".JPG", ".tar.gz"};

// One to three syllables, a capital first letter one time in three, and one time in eight an
// appended non-ASCII letter, a multibyte UTF-8 sequence.
std::string randomWord(std::mt19937_64& rng) {
    std::string word;
    const int syllables = 1 + int(rng() % 3);
    for (int i = 0; i < syllables; ++i)
        word += kSyllables[rng() % std::size(kSyllables)];
    if (rng() % 3 == 0)
        word[0] = char(std::toupper(word[0]));
    if (rng() % 8 == 0)
        word += kLetters[rng() % std::size(kLetters)];
    return word;
}

// Mixed case, blanks, apostrophes and non-ASCII letters; `unique` keeps
// names apart within a folder.
std::string randomName(std::mt19937_64& rng, long unique, bool withExtension) {
    std::string name = randomWord(rng);
    const int words = int(rng() % 3);
    for (int i = 0; i < words; ++i) {
        switch (rng() % 4) {
        case 0:
            name += ' ';
            break;
        case 1:
            name += '\'';
            break;
        case 2:
            name += '_';
            break;
        default:
            name += '-';
            break;
        }
        name += randomWord(rng);
    }
    // Only this " n" suffix keeps names apart, since the random words may repeat. The extension
    // draw may give nothing or ".tar.gz".
    name += ' ' + std::to_string(unique);
    if (withExtension)
        name += kExtensions[rng() % std::size(kExtensions)];
    return name;
}

// A change in files, folders or seed changes this text and forces a rebuild.
std::string shapeText(const TreeShape& s) {
    std::ostringstream out;
    out << "v1 files=" << s.files << " folders=" << s.folders << " seed=" << s.seed << '\n';
    return out.str();
}

// The marker lies beside the tree, so that it is not catalogued with it.
bool isComplete(const std::string& root, const std::string& marker) {
    // The whole marker file must equal the expected text, so a partial or older marker counts as
    // incomplete.
    std::ifstream in(root + ".complete");
    if (!in)
        return false;
    std::stringstream text;
    text << in.rdbuf();
    return text.str() == marker;
}

bool markComplete(const std::string& root, const std::string& marker) {
    std::ofstream out(root + ".complete");
    out << marker;
    return bool(out);
}

bool writeFile(const std::string& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary);
    out.write(data.data(), std::streamsize(data.size()));
    return bool(out);
}

// ftruncate gives the file its size without writing data. For futimens, times[0] is the access
// time and times[1] the modification time.
bool sparseFile(const std::string& path, off_t size, time_t mtime, time_t atime) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool ok = ftruncate(fd, size) == 0;
    const struct timespec times[2] = {{atime, 0}, {mtime, 0}};
    ok = ok && futimens(fd, times) == 0;
    return close(fd) == 0 && ok;
}

} // namespace

long makeMetadataTree(const std::string& root, const TreeShape& shape) {
    const std::string marker = shapeText(shape);
    if (isComplete(root, marker))
        return shape.files;
    std::error_code ec;
    // The marker is removed first, so an interrupted rebuild leaves no marker beside a half-made
    // tree.
    std::filesystem::remove(root + ".complete", ec);
    std::filesystem::remove_all(root, ec);
    if (!std::filesystem::create_directories(root, ec))
        return -1;
    std::mt19937_64 rng(shape.seed);

    // Folders: one chain down to depth 8 first, then each below a random
    // folder one level up, at a depth drawn from 1 to 8.
    std::vector<std::string> folders;
    // Folder indices by depth 1 to 8; slot 0 stays empty because depth-1 folders hang off the
    // root.
    std::array<std::vector<int>, 9> byDepth;
    auto addFolder = [&](const std::string& parent, int depth) {
        const std::string path = parent + '/' + randomName(rng, long(folders.size()), false);
        if (mkdir(path.c_str(), 0755) != 0)
            return false;
        byDepth[depth].push_back(int(folders.size()));
        folders.push_back(path);
        return true;
    };
    // The chain gives every depth from 1 to 7 a folder before parents are drawn one level up. With
    // fewer than 8 folders wanted, the chain stops early and the loop below never runs.
    for (int depth = 1; depth <= 8 && int(folders.size()) < shape.folders; ++depth)
        if (!addFolder(depth == 1 ? root : folders.back(), depth))
            return -1;
    while (int(folders.size()) < shape.folders) {
        const int depth = 1 + int(rng() % 8);
        const std::vector<int>& parents = byDepth[depth - 1];
        // Depth 1 takes the root, so the empty byDepth[0] is never indexed.
        const std::string& parent = depth == 1 ? root : folders[parents[rng() % parents.size()]];
        if (!addFolder(parent, depth))
            return -1;
    }

    const time_t start = 946684800; // 2000-01-01
    const time_t span = 846000000;  // to the end of 2026
    for (long i = 0; i < shape.files; ++i) {
        const std::string& folder = folders[rng() % folders.size()];
        const unsigned pick = rng() % 100;
        // Of 100 files, about 60 are 0 to 2047 bytes, 30 are 2048 to 16383 bytes and 10 are 16384
        // to 65536 bytes.
        const off_t size = pick < 60   ? off_t(rng() % 2048)
                           : pick < 90 ? off_t(2048 + rng() % 14336)
                                       : off_t(16384 + rng() % 49153);
        const time_t mtime = start + time_t(rng() % span);
        const time_t atime = mtime + time_t(rng() % 1000000);
        // The index i as suffix keeps every file name distinct, even within one folder.
        if (!sparseFile(folder + '/' + randomName(rng, i, true), size, mtime, atime))
            return -1;
    }
    // -1 when any folder or file could not be made or the marker not written.
    return markComplete(root, marker) ? shape.files : -1;
}

namespace {

std::string textOfWords(std::mt19937_64& rng, size_t bytes) {
    std::string text;
    while (text.size() < bytes) {
        text += randomWord(rng);
        text += (rng() % 12 == 0) ? ".\n" : " ";
    }
    return text;
}

// An MP3 as players and the tag reader see it: an ID3v2.3 tag with title,
// artist and album, MPEG-1 Layer III frames (128 kbit/s, 44.1 kHz) and an
// ID3v1 tag.
std::string mp3File(std::mt19937_64& rng, int n) {
    // An ID3v2.3 text frame: a four-byte id, a big-endian size, two zero flag bytes and a zero
    // encoding byte before the text. The size counts the encoding byte, hence text length plus
    // one.
    auto frame = [](const char* id, const std::string& text) {
        std::string f(id, 4);
        const uint32_t size = uint32_t(text.size() + 1);
        for (int shift : {24, 16, 8, 0})
            f += char((size >> shift) & 0xff);
        f += std::string("\0\0\0", 3);
        return f + text;
    };
    const std::string title = "Song " + std::to_string(n) + ' ' + randomWord(rng);
    const std::string artist = "Artist " + std::to_string(n % 17);
    const std::string album = "Album " + std::to_string(n % 9);
    std::string frames = frame("TIT2", title) + frame("TPE1", artist) + frame("TALB", album);
    std::string tag = "ID3";
    tag += char(3);
    tag += char(0);
    tag += char(0);
    const uint32_t size = uint32_t(frames.size());
    // The tag size is stored 7 bits per byte; 200 bytes of frames becomes 0, 0, 1, 72.
    for (int shift : {21, 14, 7, 0})
        tag += char((size >> shift) & 0x7f);
    std::string data = tag + frames;
    std::string mpeg(417, '\0');
    mpeg[0] = char(0xff);
    mpeg[1] = char(0xfb);
    mpeg[2] = char(0x90);
    mpeg[3] = char(0x64);
    for (int i = 0; i < 150; ++i)
        data += mpeg;
    // ID3v1 is a fixed 128-byte block: "TAG", then title, artist and album at offsets 3, 33 and
    // 63, each cut to 30 bytes, and a genre byte last.
    std::string v1(128, '\0');
    std::memcpy(v1.data(), "TAG", 3);
    std::memcpy(v1.data() + 3, title.data(), std::min<size_t>(30, title.size()));
    std::memcpy(v1.data() + 33, artist.data(), std::min<size_t>(30, artist.size()));
    std::memcpy(v1.data() + 63, album.data(), std::min<size_t>(30, album.size()));
    v1[127] = char(17);
    return data + v1;
}

std::string jpegFile(std::mt19937_64& rng, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    const int r = int(rng() % 256), g = int(rng() % 256);
    for (int y = 0; y < height; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = qRgb((x + r) & 255, (y + g) & 255, int((x ^ y) + rng() % 8) & 255);
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 85);
    return bytes.toStdString();
}

bool zipFile(const std::string& path,
             const std::vector<std::pair<std::string, std::string>>& entries) {
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    for (const auto& [name, data] : entries) {
        // With freep 0, libzip neither copies nor frees data, so entries must live until zip_close
        // reads them. On failure, zip_discard drops the archive unwritten.
        zip_source_t* source = zip_source_buffer(archive, data.data(), data.size(), 0);
        if (!source || zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(source);
            zip_discard(archive);
            return false;
        }
    }
    return zip_close(archive) == 0;
}

} // namespace

long makeMediaTree(const std::string& root, unsigned seed) {
    const std::string marker = "media v1 seed=" + std::to_string(seed) + '\n';
    if (isComplete(root, marker)) {
        long count = 0;
        // A reused tree is recounted by its regular files.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
            count += entry.is_regular_file();
        return count;
    }
    std::error_code ec;
    std::filesystem::remove(root + ".complete", ec);
    std::filesystem::remove_all(root, ec);
    std::mt19937_64 rng(seed);
    for (const char* sub : {"Music", "Photos", "Documents", "Archives", "Misc"})
        std::filesystem::create_directories(root + '/' + sub, ec);
    long count = 0;
    bool ok = true;
    // There are 200 MP3, 150 JPEG, 600 text, 40 zip and 50 random files, 1040 in all. A failed
    // write stops every later loop.
    for (int i = 0; i < 200 && ok; ++i, ++count)
        ok = writeFile(root + "/Music/" + randomName(rng, i, false) + ".mp3", mp3File(rng, i));
    for (int i = 0; i < 150 && ok; ++i, ++count)
        ok = writeFile(root + "/Photos/" + randomName(rng, i, false) + ".jpg",
                       jpegFile(rng, 640 + int(rng() % 400), 480 + int(rng() % 300)));
    for (int i = 0; i < 600 && ok; ++i, ++count)
        ok = writeFile(root + "/Documents/" + randomName(rng, i, false) + ".txt",
                       textOfWords(rng, 2000 + rng() % 40000));
    std::string innerZip;
    for (int i = 0; i < 40 && ok; ++i, ++count) {
        std::vector<std::pair<std::string, std::string>> entries;
        for (int e = 0; e < 10; ++e)
            entries.emplace_back("docs/" + randomName(rng, e, false) + ".txt",
                                 textOfWords(rng, 1000 + rng() % 8000));
        entries.emplace_back("pictures/photo.jpg", jpegFile(rng, 320, 240));
        entries.emplace_back("song.mp3", mp3File(rng, 1000 + i));
        // The first archive, read back just after writing, is embedded as inner.zip in each later
        // one, which gives nested archives.
        if (i > 0 && !innerZip.empty())
            entries.emplace_back("inner.zip", innerZip);
        const std::string path = root + "/Archives/" + randomName(rng, i, false) + ".zip";
        ok = zipFile(path, entries);
        if (ok && i == 0) {
            std::ifstream in(path, std::ios::binary);
            innerZip.assign(std::istreambuf_iterator<char>(in), {});
        }
    }
    for (int i = 0; i < 50 && ok; ++i, ++count) {
        // 1024 to 31023 random bytes, under a drawn extension that need not match the content.
        std::string bytes(1024 + rng() % 30000, '\0');
        for (char& c : bytes)
            c = char(rng());
        ok = writeFile(root + "/Misc/" + randomName(rng, i, true), bytes);
    }
    return ok && markComplete(root, marker) ? count : -1;
}

} // namespace QuorvaneBench
