#include "item/default_workers.h"

#include "item/composite_package.h"
#include "item/item_page_job.h"
#include "item/page_addresses.h"
#include "job/csv_package_job.h"
#include "job/direct_image_job.h"

namespace taotu::item {

job::Workers DefaultWorkers() {
  auto package = std::make_shared<CompositePackage>();
  job::Workers workers;
  workers.directImage = job::DirectImageJob;
  workers.csvPackage = job::CsvPackageJob;
  workers.itemPage = [package](job::WorkerContext& context) { ItemPageJob(context, package->State()); };
  workers.itemPagesAhead = PagesAheadOf;
  workers.hooks = package;
  return workers;
}

}  // namespace taotu::item
