#include "listing/listing_batch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <span>
#include <thread>

#include "listing/listing_forms.h"
#include "support/dbf_fixture.h"

namespace tabscope {
namespace {

using test::TempDir;
using test::write_bytes;
using test::write_table;

// One thread more for each 1500 tables from 3000 on, as far as the processors and the
// cap allow.
TEST(ListingBatch, ThreadsAreWorthItOnlyForManyTables) {
  const std::size_t processors = std::max(1u, std::thread::hardware_concurrency());
  const struct {
    std::size_t tables, worth;
  } cases[] = {{0, 1},    {1, 1},    {2999, 1}, {3000, 2},  {4499, 2},
               {4500, 3}, {7500, 5}, {9000, 6}, {100000, 6}};
  for (const auto& c : cases) {
    EXPECT_EQ(listing_threads(c.tables), std::min(processors, c.worth)) << c.tables << " tables";
  }
}

// A renderer in `format` on `threads` threads, through that form, which notes the
// highest thread number it was called by.
struct Rendering {
  Rendering(ListingFormat format, std::size_t threads, FolderIndexes& folders)
      : form(make_listing_form(format, threads)),
        renderer(
            [this](const ListedTable& t, std::size_t thread) {
              std::size_t seen = highest.load();
              while (thread > seen && !highest.compare_exchange_weak(seen, thread)) {
              }
              return form->render(t, thread);
            },
            format, threads, folders) {}

  // The tables of `items`, rendered and gathered in order.
  std::vector<RenderedTable> all(std::span<const ListingItem> items) {
    std::vector<RenderedTable> rendered;
    renderer.render(items, [&](const RenderedTable& t) {
      rendered.push_back(t);
      return true;
    });
    return rendered;
  }

  std::unique_ptr<ListingForm> form;
  std::atomic<std::size_t> highest = 0;
  BatchRenderer renderer;
};

// Items for `count` files T0.DBF, T1.DBF ... in `dir`, each made by `make(path, i)`.
template <typename Make>
std::vector<ListingItem> numbered_items(const TempDir& dir, int count, Make make) {
  std::vector<ListingItem> items;
  for (int i = 0; i < count; ++i) {
    const std::string name = dir.file("T" + std::to_string(i) + ".DBF");
    // Has no failure set, so the file itself decides what is rendered.
    items.push_back({name});
    make(name, i);
  }
  return items;
}

TEST(ListingBatch, AnyNumberOfThreadsGivesTheSameTablesInOrder) {
  TempDir dir;
  const std::vector<ListingItem> names =
      numbered_items(dir, 90, [](const std::string& name, int i) {
        std::vector<DbfField> fields;
        for (int f = 0; f <= i % 7; ++f) fields.push_back({"F" + std::to_string(f), 'N', 4, 1});
        if (i % 5 == 0) {
          write_bytes(name, {'n', 'o'});
        } else {
          write_table(name, fields, static_cast<uint32_t>(i));
        }
      });
  for (const ListingFormat format : {ListingFormat::kJson, ListingFormat::kText}) {
    FolderIndexes folders;
    Rendering alone(format, 1, folders);
    const std::vector<RenderedTable> want = alone.all(names);
    ASSERT_EQ(want.size(), names.size());
    for (const std::size_t threads : {2u, 3u, 8u, 200u}) {
      Rendering several(format, threads, folders);
      // Twice, so that the writers kept from the first batch serve the second.
      for (int pass = 0; pass < 2; ++pass) {
        const std::vector<RenderedTable> got = several.all(names);
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < want.size(); ++i) {
          EXPECT_EQ(got[i].ok, i % 5 != 0) << i;
          EXPECT_EQ(got[i].text, want[i].text) << threads << " threads, table " << i;
        }
      }
      EXPECT_LT(several.highest.load(), threads) << "each thread renders by its own number";
    }
  }
  FolderIndexes folders;
  Rendering empty(ListingFormat::kJson, 4, folders);
  EXPECT_TRUE(empty.all({}).empty());
}

TEST(ListingBatch, ManyMoreTablesThanItRendersAheadComeInOrderAndItStopsWhenTold) {
  TempDir dir;
  // Most are missing, so that they are quick; every seventh is a table of i records.
  const std::vector<ListingItem> names =
      numbered_items(dir, 700, [](const std::string& name, int i) {
        if (i % 7 == 0) write_table(name, {{"F", 'N', 4, 0}}, static_cast<uint32_t>(i));
      });
  FolderIndexes folders;
  Rendering one(ListingFormat::kText, 1, folders);
  const std::vector<RenderedTable> want = one.all(names);
  ASSERT_EQ(want.size(), names.size());
  Rendering several(ListingFormat::kText, 4, folders);
  std::size_t seen = 0;
  several.renderer.render(names, [&](const RenderedTable& t) {
    EXPECT_EQ(t.text, want[seen].text) << seen;
    return ++seen < 300;
  });
  EXPECT_EQ(seen, 300u);
  // Stopped early, it serves the next listing whole.
  const std::vector<RenderedTable> again = several.all(names);
  ASSERT_EQ(again.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(again[i].text, want[i].text) << i;
}

}  // namespace
}  // namespace tabscope
