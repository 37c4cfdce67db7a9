#include "listing/listing_batch.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include "base/folder_index.h"
#include "listing/listing_text.h"

namespace tabscope {
namespace {

// Fewer tables than this per thread are not worth a thread of their own: starting one
// and handing it work costs more than it saves.
constexpr std::size_t kTablesPerThread = 1024;
// Tables a thread takes from the batch at a time.
constexpr std::size_t kChunk = 8;

}  // namespace

std::size_t listing_threads(std::size_t tables) {
  const std::size_t processors = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t worth = std::max<std::size_t>(1, tables / kTablesPerThread);
  return std::min({processors, kMaxListingThreads, worth});
}

// The helpers and what they share. A batch is handed out by generation: each helper
// renders chunks of it until none is left, then reports done; the calling thread works
// alongside and waits for the last helper. Each thread has its own JSON writer.
struct BatchRenderer::Pool {
  Pool(ListingFormat f, FolderIndexes& indexes) : format(f), folders(indexes) {}

  ListingFormat format;
  std::vector<JsonTableWriter> writers;  // [0] the calling thread's, [k] helper k's
  // The folders beside whose tables memo and .cpg files are looked up, each read once
  // per listing; shared by the threads.
  FolderIndexes& folders;
  std::vector<std::exception_ptr> failures;

  std::mutex mutex;
  std::condition_variable work_ready;
  std::condition_variable work_done;
  std::uint64_t generation = 0;  // the batch being rendered
  std::size_t busy = 0;          // helpers still at it
  bool stopping = false;

  std::span<const ListingItem> items;
  std::vector<RenderedTable>* rendered = nullptr;
  std::atomic<std::size_t> next{0};

  std::vector<std::jthread> helpers;  // last: joined before the rest goes

  ~Pool() { stop(); }

  RenderedTable render_one(const ListingItem& item, JsonTableWriter& writer) {
    const ListedTable t{item.file, item.failure ? *item.failure : survey_table(item.file, folders)};
    const bool ok = t.survey.status.is_ok();
    const bool sound = ok && t.survey.problems.empty();
    if (format == ListingFormat::kJson) return {ok, sound, writer.write(t)};
    if (!ok) return {ok, sound, text_error_line(t)};
    return {ok, sound, format == ListingFormat::kCheck ? check_lines(t) : text_table(t)};
  }

  // Renders chunks of the batch with writer `k` until none is left.
  void work(std::size_t k) {
    try {
      for (;;) {
        const std::size_t start = next.fetch_add(kChunk, std::memory_order_relaxed);
        if (start >= items.size()) return;
        const std::size_t end = std::min(items.size(), start + kChunk);
        for (std::size_t i = start; i < end; ++i) {
          (*rendered)[i] = render_one(items[i], writers[k]);
        }
      }
    } catch (...) {
      failures[k] = std::current_exception();
      next.store(items.size());  // the batch fails: the others stop too
    }
  }

  void helper(std::size_t k) {
    std::uint64_t seen = 0;
    for (;;) {
      {
        std::unique_lock lock(mutex);
        work_ready.wait(lock, [&] { return stopping || generation != seen; });
        if (stopping) return;
        seen = generation;
      }
      work(k);
      std::lock_guard lock(mutex);
      if (--busy == 0) work_done.notify_one();
    }
  }

  // Starts up to `wanted` helpers; a thread the system refuses is done without.
  void start(std::size_t wanted) {
    writers.resize(wanted + 1);
    failures.resize(wanted + 1);
    for (std::size_t k = 1; k <= wanted; ++k) {
      try {
        helpers.emplace_back([this, k] { helper(k); });
      } catch (const std::system_error&) {
        break;
      }
    }
  }

  void stop() {
    {
      std::lock_guard lock(mutex);
      stopping = true;
    }
    work_ready.notify_all();
    helpers.clear();  // joins them
  }
};

BatchRenderer::BatchRenderer(ListingFormat format, std::size_t threads, FolderIndexes& folders)
    : pool_(std::make_unique<Pool>(format, folders)) {
  pool_->start(std::max<std::size_t>(1, threads) - 1);
}

BatchRenderer::~BatchRenderer() = default;

std::size_t BatchRenderer::threads() const {
  return pool_->helpers.size() + 1;
}

std::vector<RenderedTable> BatchRenderer::render(std::span<const ListingItem> items) {
  Pool& p = *pool_;
  std::vector<RenderedTable> rendered(items.size());
  p.items = items;
  p.rendered = &rendered;
  p.next.store(0);
  std::fill(p.failures.begin(), p.failures.end(), nullptr);
  // Helpers are worth waking only when there is more than a chunk for the calling thread.
  const bool share = !p.helpers.empty() && items.size() > kChunk;
  if (share) {
    std::lock_guard lock(p.mutex);
    p.busy = p.helpers.size();
    ++p.generation;
  }
  if (share) p.work_ready.notify_all();
  p.work(0);
  if (share) {
    std::unique_lock lock(p.mutex);
    p.work_done.wait(lock, [&] { return p.busy == 0; });
  }
  for (const std::exception_ptr& failure : p.failures) {
    if (failure) std::rethrow_exception(failure);
  }
  return rendered;
}

}  // namespace tabscope
