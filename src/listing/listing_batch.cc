#include "listing/listing_batch.h"

#include <algorithm>
#include <exception>
#include <thread>

#include "listing/listing_text.h"

namespace tabscope {
namespace {

constexpr std::size_t kMaxThreads = 16;
// Fewer tables than this per thread are not worth a thread of their own.
constexpr std::size_t kTablesPerThread = 32;

}  // namespace

std::size_t listing_threads(std::size_t tables) {
  const std::size_t processors = std::max<std::size_t>(1, std::thread::hardware_concurrency());
  const std::size_t worth = std::max<std::size_t>(1, tables / kTablesPerThread);
  return std::min({processors, kMaxThreads, worth});
}

BatchRenderer::BatchRenderer(ListingFormat format, std::size_t threads)
    : format_(format), writers_(std::max<std::size_t>(1, threads)) {}

RenderedTable BatchRenderer::render_one(const std::string& name, JsonTableWriter& writer) const {
  const ListedTable t{name, survey_table(name, folders_)};
  const bool ok = t.survey.status.is_ok();
  const bool sound = ok && t.survey.problems.empty();
  if (format_ == ListingFormat::kJson) return {ok, sound, writer.write(t)};
  if (!ok) return {ok, sound, text_error_line(t)};
  return {ok, sound, format_ == ListingFormat::kCheck ? check_lines(t) : text_table(t)};
}

std::vector<RenderedTable> BatchRenderer::render(std::span<const std::string> names) {
  std::vector<RenderedTable> rendered(names.size());
  const std::size_t threads = std::min(writers_.size(), std::max<std::size_t>(1, names.size()));
  std::vector<std::exception_ptr> failures(threads);
  // Thread k renders the tables k, k + threads, k + 2 threads ..., each into its own
  // place of `rendered`, with its own writer: nothing is shared but what is read.
  auto work = [&](std::size_t k) {
    try {
      for (std::size_t i = k; i < names.size(); i += threads) {
        rendered[i] = render_one(names[i], writers_[k]);
      }
    } catch (...) {
      failures[k] = std::current_exception();
    }
  };
  std::vector<std::jthread> helpers;
  for (std::size_t k = 1; k < threads; ++k) helpers.emplace_back(work, k);
  work(0);
  helpers.clear();  // joins them
  for (const std::exception_ptr& failure : failures) {
    if (failure) std::rethrow_exception(failure);
  }
  return rendered;
}

}  // namespace tabscope
