/*
 * Builds a command line that switches from root to nobody through setpriv and then runs a binary
 * from a copy nobody can reach. as_nobody first rules out what cannot work, cheapest check first,
 * and reports the reason as text instead of failing. The copies live in a static map, so later
 * calls for the same binary share one folder until the process exits normally.
 */
#include "support/as_nobody.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>

namespace tabscope::test {

namespace {
namespace fs = std::filesystem;

// The first folder above `path` that other users may not pass through, or "".
std::string closed_folder_above(const fs::path& path) {
  // Begins at the parent, so `path` itself is not checked: for /tmp/a/b it looks at /tmp/a, /tmp
  // and /. A folder that cannot be examined counts as closed.
  for (fs::path p = fs::absolute(path).parent_path(); !p.empty(); p = p.parent_path()) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0 || (st.st_mode & S_IXOTH) == 0) return p.string();
    if (p == p.root_path()) break;
  }
  return "";
}

// A copy of a binary in a folder of /tmp of its own (mode 0711), removed with it.
class NobodysCopy {
 public:
  explicit NobodysCopy(const std::string& binary) {
    std::string folder = "/tmp/tabscope-nobody-XXXXXX";
    if (::mkdtemp(folder.data()) == nullptr) {
      why_not_ = "cannot make a folder in /tmp for nobody's copy of " + binary;
      return;
    }
    // Set before anything else can fail, so the destructor also removes the folder of a failed
    // copy.
    folder_ = folder;
    path_ = folder_ + "/" + fs::path(binary).filename().string();
    std::error_code ec;
    fs::copy_file(binary, path_, ec);
    // mkdtemp makes the folder for its owner alone; 0711 lets others pass through it without
    // listing it.
    if (ec || ::chmod(path_.c_str(), 0755) != 0 || ::chmod(folder_.c_str(), 0711) != 0) {
      why_not_ = "cannot copy " + binary + " to " + folder_ + ": " + ec.message();
    } else if (const std::string closed = closed_folder_above(path_); !closed.empty()) {
      why_not_ = closed + " is closed to other users";
    }
  }
  ~NobodysCopy() {
    std::error_code ec;
    if (!folder_.empty()) fs::remove_all(folder_, ec);
  }
  NobodysCopy(const NobodysCopy&) = delete;
  NobodysCopy& operator=(const NobodysCopy&) = delete;

  const std::string& path() const { return path_; }
  const std::string& why_not() const { return why_not_; }

 private:
  std::string folder_;
  std::string path_;
  std::string why_not_;
};

const NobodysCopy& copy_of(const std::string& binary) {
  static std::map<std::string, std::unique_ptr<NobodysCopy>> copies;
  std::unique_ptr<NobodysCopy>& copy = copies[binary];
  // A failed copy stays in the map too, so its reason is returned again without another try.
  if (!copy) copy = std::make_unique<NobodysCopy>(binary);
  return *copy;
}

}  // namespace

std::string system_program(const std::string& name) {
  for (const char* dir : {"/usr/bin", "/bin", "/usr/sbin", "/sbin"}) {
    const std::string path = std::string(dir) + "/" + name;
    if (::access(path.c_str(), X_OK) == 0) return path;
  }
  return name;
}

AsNobody as_nobody(const std::vector<std::string>& argv, const std::string& binary,
                   const std::string& dir) {
  if (::geteuid() != 0) return {{}, "the tests do not run as root, so they cannot become nobody"};
  const NobodysCopy& copy = copy_of(binary);
  if (!copy.why_not().empty()) return {{}, copy.why_not()};
  if (const std::string closed = closed_folder_above(dir); !closed.empty()) {
    return {{}, "the test folder " + dir + " lies in " + closed + ", closed to other users"};
  }
  AsNobody run{{system_program("setpriv"), "--reuid=nobody", "--regid=nogroup", "--clear-groups"},
               ""};
  // Only a word exactly equal to `binary` is replaced; a longer word that contains it stays.
  for (const std::string& word : argv) run.argv.push_back(word == binary ? copy.path() : word);
  return run;
}

}  // namespace tabscope::test
