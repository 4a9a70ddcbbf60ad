// The module as a Windows file: a 64-bit library whose tables and version record are what the
// host and the user see. The tables are read from the file's bytes, so that a library the system
// could not even load still gets a clear answer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/module_test.h"

namespace {

// A PE file's bytes with bounded reads: every offset and RVA is checked against the file.
class PortableExecutable {
public:
    // Each failed read returns early and leaves valid_ false, which turns true only once the
    // headers and the whole section table have been read. The other queries rest on those, so a
    // test asserts valid() before it asks for anything else.
    explicit PortableExecutable(const std::string &path)
    {
        std::ifstream file(path, std::ios::binary);
        // A file that cannot be opened leaves no bytes, so the first read below fails and the
        // object stays invalid.
        bytes_.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        uint32_t newHeader = 0;
        uint32_t signature = 0;
        // The four bytes at 0x3C hold the offset of the PE header, which opens with a four-byte
        // signature; hence the + 4 in the reads that follow. With the header at 0x80, the file
        // header lies at 0x84 and the optional header at 0x98.
        if (!read(0x3C, newHeader) || !read(newHeader, signature) || signature != IMAGE_NT_SIGNATURE) return;
        if (!read(newHeader + 4, fileHeader_)) return;
        size_t optional = newHeader + 4 + sizeof(IMAGE_FILE_HEADER);
        // A 32-bit image normally declares a shorter optional header (224 bytes against 240), so
        // it is refused here before its fields could be read in the 64-bit layout.
        if (fileHeader_.SizeOfOptionalHeader < sizeof(IMAGE_OPTIONAL_HEADER64) || !read(optional, optionalHeader_))
            return;
        // The section table begins where the file says the optional header ends, which may lie
        // beyond the end of the structure read above.
        size_t sections = optional + fileHeader_.SizeOfOptionalHeader;
        for (unsigned i = 0; i < fileHeader_.NumberOfSections; ++i) {
            IMAGE_SECTION_HEADER section;
            if (!read(sections + i * sizeof section, section)) return;
            sections_.push_back(section);
        }
        valid_ = true;
    }

    bool valid() const { return valid_; }
    const IMAGE_FILE_HEADER &fileHeader() const { return fileHeader_; }
    const IMAGE_OPTIONAL_HEADER64 &optionalHeader() const { return optionalHeader_; }

    // The names in the export table, with a failure noted when it is malformed.
    std::vector<std::string> exportedNames() const
    {
        std::vector<std::string> names;
        IMAGE_EXPORT_DIRECTORY directory;
        // A missing export table gives an empty list and no failure of its own; the caller's
        // comparison has to catch it.
        if (!directoryRecord(IMAGE_DIRECTORY_ENTRY_EXPORT, directory)) return names;
        // exports by ordinal alone would be invisible to a lookup by name
        EXPECT_EQ(directory.NumberOfFunctions, directory.NumberOfNames) << "exports without a name";
        // The name table is an array of four-byte RVAs, each leading to a terminated string, so a
        // name takes two lookups. The loop stops at the first bad entry, since a damaged count
        // could otherwise add a failure for each of billions of turns.
        for (DWORD i = 0; i < directory.NumberOfNames; ++i) {
            uint32_t nameRva = 0;
            // Declared inside the loop because stringAtRva appends: a string kept between turns
            // would run the names together.
            std::string name;
            if (!readAtRva(directory.AddressOfNames + i * 4, nameRva) || !stringAtRva(nameRva, name)) {
                ADD_FAILURE() << "export name " << i << " lies outside the file";
                break;
            }
            names.push_back(name);
        }
        return names;
    }

    // The libraries named by the import table.
    std::vector<std::string> importedLibraries() const
    {
        std::vector<std::string> libraries;
        const IMAGE_DATA_DIRECTORY &entry = optionalHeader_.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        // A zero address means there is no import table, and the loop makes no turn. Otherwise
        // only whole descriptors inside the stated size are read: at 20 bytes each, a size of 60
        // allows offsets 0, 20 and 40.
        for (DWORD offset = 0; entry.VirtualAddress && offset + sizeof(IMAGE_IMPORT_DESCRIPTOR) <= entry.Size;
             offset += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
            IMAGE_IMPORT_DESCRIPTOR descriptor;
            std::string name;
            if (!readAtRva(entry.VirtualAddress + offset, descriptor)) {
                ADD_FAILURE() << "import table lies outside the file";
                break;
            }
            // A descriptor without a name ends the table, usually before the stated size is used
            // up.
            if (descriptor.Name == 0) break;
            if (!stringAtRva(descriptor.Name, name)) {
                ADD_FAILURE() << "import name lies outside the file";
                break;
            }
            libraries.push_back(name);
        }
        return libraries;
    }

private:
    // Copies a value out of the file, or returns false and leaves `out` as it was. The offset is
    // compared first so that the unsigned subtraction cannot wrap: in a file of 100 bytes a
    // uint32_t fits at 96, while 97 leaves three bytes and fails. memcpy is used because the
    // offset need not be aligned for T.
    template <typename T>
    bool read(size_t offset, T &out) const
    {
        if (offset > bytes_.size() || bytes_.size() - offset < sizeof(T)) return false;
        std::memcpy(&out, bytes_.data() + offset, sizeof(T));
        return true;
    }

    // Turns an address in the loaded image into an offset in the file through the section that
    // covers it. With a section at address 0x1000 whose data starts at 0x400, RVA 0x1010 becomes
    // 0x410. The result is not yet checked against the file's size; the callers do that.
    bool fileOffset(uint32_t rva, size_t &offset) const
    {
        for (const IMAGE_SECTION_HEADER &section : sections_) {
            uint32_t extent = std::max(section.Misc.VirtualSize, section.SizeOfRawData);
            // The first comparison keeps the subtraction from wrapping for an address below the
            // section.
            if (rva >= section.VirtualAddress && rva - section.VirtualAddress < extent) {
                offset = size_t(section.PointerToRawData) + (rva - section.VirtualAddress);
                return true;
            }
        }
        return false;
    }

    // Only the value's first byte is looked up in the sections; read() then checks its full length
    // against the file.
    template <typename T>
    bool readAtRva(uint32_t rva, T &out) const
    {
        size_t offset = 0;
        return fileOffset(rva, offset) && read(offset, out);
    }

    // Appends to `out`, so callers pass an empty string. The address is translated once and the
    // bytes are then followed in the file; if the file ends before a terminator, the result is
    // false and `out` keeps what was gathered.
    bool stringAtRva(uint32_t rva, std::string &out) const
    {
        size_t offset = 0;
        if (!fileOffset(rva, offset)) return false;
        for (; offset < bytes_.size(); ++offset) {
            if (bytes_[offset] == '\0') return true;
            out += bytes_[offset];
        }
        return false;
    }

    // False covers both an absent directory and one too small for the record. `index` is not
    // checked and must be one of the IMAGE_DIRECTORY_ENTRY values.
    template <typename T>
    bool directoryRecord(int index, T &out) const
    {
        const IMAGE_DATA_DIRECTORY &entry = optionalHeader_.DataDirectory[index];
        return entry.VirtualAddress != 0 && entry.Size >= sizeof(T) && readAtRva(entry.VirtualAddress, out);
    }

    std::vector<char> bytes_;
    // Both headers start zeroed, so the accessors return defined values even when parsing stopped
    // early.
    IMAGE_FILE_HEADER fileHeader_{};
    IMAGE_OPTIONAL_HEADER64 optionalHeader_{};
    std::vector<IMAGE_SECTION_HEADER> sections_;
    bool valid_ = false;
};

std::string lowerCase(std::string text)
{
    // std::tolower is undefined for negative values other than EOF, so a char beyond ASCII has to
    // pass through unsigned char.
    for (char &c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

TEST(ModuleFile, IsA64BitWindowsLibrary)
{
    PortableExecutable module(support::modulePath());
    ASSERT_TRUE(module.valid()) << support::modulePath() << " is not a PE file";
    EXPECT_EQ(module.fileHeader().Machine, IMAGE_FILE_MACHINE_AMD64);
    EXPECT_TRUE(module.fileHeader().Characteristics & IMAGE_FILE_DLL);
    EXPECT_EQ(module.optionalHeader().Magic, IMAGE_NT_OPTIONAL_HDR64_MAGIC);
}

// The host finds everything through the descriptor; nothing else may be visible.
TEST(ModuleFile, ShippedLibraryExportsOnlyTheDescriptor)
{
    const char *shipped = std::getenv("TESSIVANE_SHIPPED_MODULE");
    // This test reads the file named by the variable rather than the module under test, and is
    // skipped without it.
    if (!shipped) GTEST_SKIP() << "TESSIVANE_SHIPPED_MODULE is not set";
    PortableExecutable module(shipped);
    ASSERT_TRUE(module.valid()) << shipped << " is not a PE file";
    // Comparing whole lists makes a missing descriptor fail as well as an extra export.
    EXPECT_EQ(module.exportedNames(), std::vector<std::string>{"_mod_descrip"});
}

// Users drop the one file into the host's plug-in folder: no runtime library may be needed beside it.
TEST(ModuleFile, ImportsOnlyWindowsSystemLibraries)
{
    // These stand in lower case because the imported names are folded before the comparison; an
    // entry with a capital would match nothing.
    const std::vector<std::string> system = {"kernel32.dll", "user32.dll", "msvcrt.dll"};
    PortableExecutable module(support::modulePath());
    ASSERT_TRUE(module.valid()) << support::modulePath() << " is not a PE file";
    std::vector<std::string> imported = module.importedLibraries();
    // Without this check an empty list would pass, as the loop below would have nothing to test.
    EXPECT_FALSE(imported.empty());
    for (const std::string &library : imported)
        EXPECT_THAT(lowerCase(library), testing::AnyOfArray(system)) << "the module needs " << library;
}

// A file's version record as Windows reads it: the fixed part and the strings of the Japanese,
// code page 932 block, which is the record's one translation.
struct VersionRecord {
    // Zeroed, so that a record that could not be read fails the version comparisons instead of
    // comparing stray memory.
    VS_FIXEDFILEINFO fixed{};
    // VerQueryValueA returns pointers into this block, so it is kept for as long as text() may be
    // called.
    std::vector<char> bytes;

    // Problems are noted as non-fatal failures, since gtest's ASSERT macros cannot be used in a
    // constructor; the test goes on with whatever was read.
    explicit VersionRecord(const std::string &path)
    {
        DWORD ignored = 0, size = GetFileVersionInfoSizeA(path.c_str(), &ignored);
        EXPECT_GT(size, 0u) << "no version record in " << path;
        bytes.resize(size);
        void *value = nullptr;
        UINT length = 0;
        // The order matters: the size is tested before the block is loaded, and the block is
        // loaded before it is queried. The query "\\" asks for the fixed part.
        if (size == 0 || !GetFileVersionInfoA(path.c_str(), 0, size, bytes.data()) ||
            !VerQueryValueA(bytes.data(), "\\", &value, &length) || length < sizeof fixed) {
            ADD_FAILURE() << "no fixed version part in " << path;
            return;
        }
        std::memcpy(&fixed, value, sizeof fixed);
        EXPECT_TRUE(VerQueryValueA(bytes.data(), "\\VarFileInfo\\Translation", &value, &length));
        // One translation is a pair of 16-bit words, language then code page. A second translation
        // would make the length 8.
        EXPECT_EQ(length, 4u);
        WORD translation[2] = {};
        if (length == 4) std::memcpy(translation, value, sizeof translation);
        EXPECT_EQ(translation[0], 0x0411);  // Japanese
        EXPECT_EQ(translation[1], 932);
    }

    std::string text(const char *name) const
    {
        void *value = nullptr;
        UINT length = 0;
        // The block's name is the translation in hexadecimal: 0411 for the language and 03A4 for
        // code page 932.
        std::string query = std::string("\\StringFileInfo\\041103A4\\") + name;
        if (bytes.empty() || !VerQueryValueA(const_cast<char *>(bytes.data()), query.c_str(), &value, &length))
            return "(none)";
        // The string is copied on return, so the caller holds no pointer into the block.
        return static_cast<const char *>(value);
    }
};

struct VersionText {
    const char *name;
    const char *text;
};

// What Windows shows in the module's properties, read back through the system's own calls.
TEST(ModuleFile, CarriesItsVersionRecord)
{
    VersionRecord record(support::modulePath());
    EXPECT_EQ(record.fixed.dwSignature, 0xFEEF04BDu);
    // Each DWORD packs two 16-bit parts, the higher first: 0x00000001 is 0 and 1, 0x00050000 is 5
    // and 0, together 0.1.5.0. The FileVersion string below is stored separately, so a new version
    // must change both expectations.
    EXPECT_EQ(record.fixed.dwFileVersionMS, 0x00000001u);     // 0.1
    EXPECT_EQ(record.fixed.dwFileVersionLS, 0x00050000u);     // .5.0
    EXPECT_EQ(record.fixed.dwProductVersionMS, 0x00010000u);  // 1.0
    EXPECT_EQ(record.fixed.dwProductVersionLS, 0x00000000u);  // .0.0
    EXPECT_EQ(record.fixed.dwFileType, static_cast<DWORD>(VFT_DLL));
    const VersionText strings[] = {
        {"ProductName", "Tessivane"},
        {"FileDescription", "3D Modeller Plugin"},
        {"FileVersion", "0.1.5.0"},
        {"ProductVersion", "1.0.0.0"},
        {"LegalCopyright", "Copyright (C) 2026 the Tessivane authors"},
    };
    for (const VersionText &entry : strings)
        EXPECT_EQ(record.text(entry.name), entry.text) << entry.name;
}

// The program carries a version record of its own, and the manifest that opts in to long paths.
TEST(ModuleFile, TheProgramCarriesItsVersionRecordAndLongPathManifest)
{
    VersionRecord record(TESSIVANE_PROGRAM);
    EXPECT_EQ(record.fixed.dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(record.fixed.dwFileType, static_cast<DWORD>(VFT_APP));
    const VersionText strings[] = {
        {"ProductName", "Tessivane"},
        {"FileDescription", "Tessivane command-line program"},
        {"ProductVersion", "1.0.0.0"},
        {"LegalCopyright", "Copyright (C) 2026 the Tessivane authors"},
    };
    for (const VersionText &entry : strings)
        EXPECT_EQ(record.text(entry.name), entry.text) << entry.name;

    // Loaded as data, the program's file is mapped without running its code or resolving its
    // imports, which is enough for the resource calls.
    HMODULE program = LoadLibraryExA(TESSIVANE_PROGRAM, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(program, nullptr);
    HRSRC found = FindResourceA(program, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));  // the process's manifest
    ASSERT_NE(found, nullptr);
    const char *manifest = static_cast<const char *>(LockResource(LoadResource(program, found)));
    // The resource carries its length apart and need not end in a zero byte, so the size is
    // passed. The copy must be made before FreeLibrary, which unmaps the memory `manifest` points
    // to.
    std::string text(manifest, SizeofResource(program, found));
    FreeLibrary(program);
    // The search is for this exact spelling, prefix included, so an equivalent manifest with
    // another namespace prefix or added spaces would fail.
    EXPECT_NE(text.find("<ws2:longPathAware>true</ws2:longPathAware>"), std::string::npos) << text;
    EXPECT_EQ(text.find("activeCodePage"), std::string::npos) << "the system's code page must stay";
}

}  // namespace
