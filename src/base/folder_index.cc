#include "base/folder_index.h"

#include <dirent.h>

#include <bit>
#include <cerrno>
#include <stdexcept>

#include "base/text.h"

namespace tabscope {
namespace {

// FNV-1a over the upper-cased bytes, mixed: names equal in any case hash alike. The
// low bits choose a slot, the high 32 are kept in it.
uint64_t upper_hash(std::string_view name) {
  uint64_t h = 0xcbf29ce484222325u;
  for (const char c : name) h = (h ^ static_cast<unsigned char>(ascii_upper(c))) * 0x100000001b3u;
  h ^= h >> 29;
  return h * 0xbf58476d1ce4e5b9u;
}

constexpr uint64_t slot_of(uint64_t hash, std::size_t i) {
  return (hash >> 32 << 32) | (i + 1);
}

}  // namespace

FolderIndex::FolderIndex(std::vector<std::string> names) {
  for (const std::string& n : names) add(n);
  index(0);
}

void FolderIndex::add(std::string_view name) {
  pool_ += name;
  ends_.push_back(pool_.size());
}

void FolderIndex::index(int error) {
  error_ = error;
  if (ends_.size() >= UINT32_MAX / 2) throw std::length_error("a folder of too many names");
  // At most half full, so that a search ends soon at an empty slot.
  slots_.assign(std::bit_ceil(2 * ends_.size() + 2), 0);
  const std::size_t mask = slots_.size() - 1;
  // In folder order: a name's slot comes after those of earlier names of its hash, so a
  // search meets the first of equal names first.
  for (std::size_t i = 0; i < ends_.size(); ++i) {
    const uint64_t hash = upper_hash(name(i));
    std::size_t at = hash & mask;
    while (slots_[at] != 0) at = (at + 1) & mask;
    slots_[at] = slot_of(hash, i);
  }
}

std::string_view FolderIndex::name(std::size_t i) const {
  const std::size_t start = i == 0 ? 0 : ends_[i - 1];
  return std::string_view(pool_).substr(start, ends_[i] - start);
}

template <typename Same>
std::optional<std::size_t> FolderIndex::first(std::string_view wanted, Same same) const {
  const std::size_t mask = slots_.size() - 1;
  const uint64_t hash = upper_hash(wanted);
  // A slot of another hash is passed over without reaching for its name: a look for a
  // file that is not there (most .cpg files) touches the slots alone.
  for (std::size_t at = hash & mask; slots_[at] != 0; at = (at + 1) & mask) {
    if ((slots_[at] ^ hash) >> 32 != 0) continue;
    const std::size_t i = static_cast<uint32_t>(slots_[at]) - 1;
    if (same(name(i))) return i;
  }
  return std::nullopt;
}

FolderIndex FolderIndex::read(const std::string& folder) {
  FolderIndex names;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.empty() ? "." : folder.c_str()),
                                          ::closedir);
  // A failed readdir ends the walk as its end does: the names read stand, but the
  // index is not whole.
  int error = dir ? 0 : errno;
  while (dir) {
    errno = 0;
    const dirent* entry = ::readdir(dir.get());
    if (entry == nullptr) {
      error = errno;
      break;
    }
    names.add(entry->d_name);
  }
  names.index(error);
  return names;
}

bool FolderIndex::has(std::string_view wanted) const {
  return first(wanted, [&](std::string_view n) { return n == wanted; }).has_value();
}

std::optional<std::string> FolderIndex::find_any_case(std::string_view wanted) const {
  const auto i = first(wanted, [&](std::string_view n) { return equals_ignoring_case(n, wanted); });
  if (!i) return std::nullopt;
  return std::string(name(*i));
}

const FolderIndex& FolderIndexes::folder(const std::string& folder) {
  const std::lock_guard<std::mutex> lock(mutex_);
  std::unique_ptr<FolderIndex>& index = folders_[folder];
  if (!index) index = std::make_unique<FolderIndex>(FolderIndex::read(folder));
  return *index;
}

const FolderIndex& FolderIndexes::add(const std::string& folder, FolderIndex index) {
  const std::lock_guard<std::mutex> lock(mutex_);
  std::unique_ptr<FolderIndex>& kept = folders_[folder];
  if (!kept) kept = std::make_unique<FolderIndex>(std::move(index));
  return *kept;
}

}  // namespace tabscope
