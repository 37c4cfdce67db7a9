#include "listing/listing_batch.h"

#include <sched.h>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include "base/folder_index.h"
#include "listing/listed_records.h"

namespace tabscope {
namespace {

// Fewer tables than this per thread are not worth a thread of their own: each thread
// after the first costs CPU of its own, so there are only as many as a large listing's
// wall time needs.
constexpr std::size_t kTablesPerThread = 1500;
// Tables a thread takes at a time, and how many such chunks may be rendered ahead of
// the one being written: enough to keep the threads busy, few enough that the listing
// of tables of 2046 fields each stays within some tens of megabytes (256 tables ahead),
// and large enough that the threads are seldom woken.
constexpr std::size_t kChunk = 16;
constexpr std::size_t kWindow = 16;
// A table whose records are read is work enough for a chunk of its own: the tables of a
// folder are then shared out one at a time.
constexpr std::size_t kDeepChunk = 1;

}  // namespace

std::size_t listing_threads(std::size_t tables, bool deep) {
  const std::size_t processors = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t worth = std::max<std::size_t>(1, deep ? tables : tables / kTablesPerThread);
  return std::min({processors, kMaxListingThreads, worth});
}

// The helpers and what they share. A listing is a job of chunks, claimed in order by
// whichever thread is free, at most kWindow ahead of the chunk the calling thread is to
// hand on next; the calling thread hands on the chunks in order and renders the next
// unclaimed one itself while the one it waits for is not done. Each thread renders by
// its own number.
struct BatchRenderer::Pool {
  Pool(TableRender r, const ListingMode& m, FolderIndexes& indexes)
      : render(std::move(r)),
        deep(m.deep),
        chunk(m.deep ? kDeepChunk : kChunk),
        folders(indexes),
        encoding(m.encoding) {}

  TableRender render;
  bool deep;
  std::size_t chunk;  // tables a thread takes at a time
  // The folders beside whose tables memo and .cpg files are looked up, each read once
  // per listing; shared by the threads.
  FolderIndexes& folders;
  std::optional<std::string> encoding;  // every table's code page, when given

  struct Slot {
    bool done = false;
    std::vector<RenderedTable> tables;
    std::exception_ptr failure;
  };

  std::mutex mutex;                    // guards everything below
  std::condition_variable work_ready;  // a job began, a chunk may be claimed, or stop
  std::condition_variable chunk_done;  // a chunk was rendered, or a helper left the job
  std::uint64_t generation = 0;        // the job being rendered
  bool stopping = false;
  std::span<const ListingItem> items;
  std::size_t chunks = 0;                                // of the job
  std::size_t claimed = 0;                               // chunks taken so far
  std::size_t handed_on = 0;                             // chunks given to the consumer so far
  std::size_t busy = 0;                                  // helpers inside the job
  std::vector<Slot> slots = std::vector<Slot>(kWindow);  // chunk c in slots[c % kWindow]

  std::vector<std::jthread> helpers;  // last: joined before the rest goes

  ~Pool() { stop(); }

  // Surveys and renders `item` on thread `k`.
  RenderedTable render_one(const ListingItem& item, std::size_t k) {
    ListedTable t = survey_item(item, folders, encoding);
    if (deep) check_listed_records(t);
    const bool ok = t.survey.status.is_ok();
    const bool sound =
        ok && t.survey.problems.empty() && (!t.records || t.records->problems.empty());
    const std::optional<FileIdentity>& id = t.survey.id;
    return {ok, sound, render(t, k), id};
  }

  bool can_claim() const { return claimed < chunks && claimed < handed_on + kWindow; }

  // Renders chunk `c` with writer `k`, the lock released meanwhile, into its slot.
  void render_chunk(std::unique_lock<std::mutex>& lock, std::size_t c, std::size_t k) {
    lock.unlock();
    Slot rendered;
    try {
      const std::size_t end = std::min(items.size(), (c + 1) * chunk);
      rendered.tables.reserve(end - c * chunk);
      for (std::size_t i = c * chunk; i < end; ++i) {
        rendered.tables.push_back(render_one(items[i], k));
      }
    } catch (...) {
      rendered.failure = std::current_exception();
    }
    rendered.done = true;
    lock.lock();
    slots[c % kWindow] = std::move(rendered);
    chunk_done.notify_all();
  }

  void helper(std::size_t k) {
    // A table of descriptors of its own: while threads share one, each of the calls on a
    // table (fstat, pread) counts its use of the descriptor in the shared table, and
    // the opens and closes of all threads take one lock. Every descriptor a helper opens
    // it also closes; the ones it was started with stay open in its copy. Where the copy
    // cannot be had, the shared table serves the same, only slower.
    if (::unshare(CLONE_FILES) != 0) {
      // Nothing to report: the listing is the same either way.
    }
    std::unique_lock lock(mutex);
    std::uint64_t seen = 0;
    for (;;) {
      work_ready.wait(lock, [&] { return stopping || generation != seen; });
      if (stopping) return;
      seen = generation;
      ++busy;
      for (;;) {
        work_ready.wait(lock, [&] { return stopping || can_claim() || claimed >= chunks; });
        if (stopping || claimed >= chunks) break;
        render_chunk(lock, claimed++, k);
      }
      --busy;
      chunk_done.notify_all();
    }
  }

  // Hands on the job's chunks in order; stops early when `consume` says so.
  void run(const std::function<bool(const RenderedTable&)>& consume) {
    std::unique_lock lock(mutex);
    while (handed_on < chunks) {
      Slot& next = slots[handed_on % kWindow];
      if (!next.done) {
        if (can_claim()) {
          render_chunk(lock, claimed++, 0);
        } else {
          chunk_done.wait(lock);
        }
        continue;
      }
      Slot taken = std::move(next);
      next = Slot{};
      ++handed_on;
      work_ready.notify_all();  // room for one more chunk ahead
      if (taken.failure) {
        end_job(lock);
        std::rethrow_exception(taken.failure);
      }
      lock.unlock();
      bool more = true;
      for (const RenderedTable& t : taken.tables) more = more && consume(t);
      lock.lock();
      if (!more) break;
    }
    end_job(lock);
  }

  // No chunk is claimed any more; returns when no helper is inside the job.
  void end_job(std::unique_lock<std::mutex>& lock) {
    claimed = chunks;
    work_ready.notify_all();
    chunk_done.wait(lock, [&] { return busy == 0; });
    for (Slot& s : slots) s = Slot{};
  }

  // Starts up to `wanted` helpers; a thread the system refuses is done without.
  void start(std::size_t wanted) {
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

BatchRenderer::BatchRenderer(TableRender render, const ListingMode& mode, std::size_t threads,
                             FolderIndexes& folders)
    : pool_(std::make_unique<Pool>(std::move(render), mode, folders)) {
  pool_->start(std::max<std::size_t>(1, threads) - 1);
}

BatchRenderer::~BatchRenderer() = default;

void BatchRenderer::render(std::span<const ListingItem> items,
                           const std::function<bool(const RenderedTable&)>& consume) {
  Pool& p = *pool_;
  {
    std::lock_guard lock(p.mutex);
    p.items = items;
    p.chunks = (items.size() + p.chunk - 1) / p.chunk;
    p.claimed = p.handed_on = 0;
    ++p.generation;
  }
  // Helpers are worth waking only when there is more than a chunk for the calling thread.
  if (p.chunks > 1) p.work_ready.notify_all();
  p.run(consume);
}

}  // namespace tabscope
