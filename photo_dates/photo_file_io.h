#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <exiv2/exiv2.hpp>

#include "photo_dates/photo_file.h"

namespace zolvane::photo_dates {

// exiv2's reading of a file through a PhotoFile, so that exiv2 never opens a
// path itself. Reads go through a window of the file (its head first, where
// most formats keep their metadata) and stop with an error past a budget, so
// that a damaged file claiming a huge block costs little. Writing is refused.
// The file must outlive it.
class PhotoFileIo final : public Exiv2::BasicIo {
public:
    explicit PhotoFileIo(PhotoFile& file) : _file(file) {}

    int open() override;
    int close() override;
    long write(const Exiv2::byte* data, long count) override;
    long write(Exiv2::BasicIo& source) override;
    int putb(Exiv2::byte data) override;
    Exiv2::DataBuf read(long count) override;
    long read(Exiv2::byte* buffer, long count) override;
    int getb() override;
    void transfer(Exiv2::BasicIo& source) override;
#if defined(_MSC_VER)
    int seek(int64_t offset, Position from) override;
#else
    int seek(long offset, Position from) override;
#endif
    Exiv2::byte* mmap(bool writeable = false) override;
    int munmap() override;
    long tell() const override;
    size_t size() const override;
    bool isopen() const override;
    int error() const override;
    bool eof() const override;
    std::string path() const override;
#ifdef EXV_UNICODE_PATH
    std::wstring wpath() const override;
#endif

private:
    // Brings the bytes at `_position` into the window; false at the end or
    // on a failure.
    bool _fill();

    PhotoFile& _file;
    std::uint64_t _position = 0;
    std::unique_ptr<std::uint8_t[]> _window;
    std::size_t _window_length = 0;
    std::uint64_t _window_at = 0;
    bool _open = false;
    bool _eof = false;
    bool _error = false;
};

}  // namespace zolvane::photo_dates
