#include "item/default_workers.h"

#include "item/item_page_job.h"
#include "item/page_addresses.h"
#include "job/csv_package_job.h"
#include "job/direct_image_job.h"

namespace taotu::item {

job::Workers DefaultWorkers() {
  job::Workers workers;
  workers.directImage = job::DirectImageJob;
  workers.csvPackage = job::CsvPackageJob;
  workers.itemPage = ItemPageJob;
  workers.itemPagesAhead = PagesAheadOf;
  return workers;
}

}  // namespace taotu::item
