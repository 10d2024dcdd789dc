#pragma once
// The workers a job hands its entries to: the program's whole set, for the
// front ends to give their job.
#include "job/dispatcher.h"

namespace taotu::item {

job::Workers DefaultWorkers();

}  // namespace taotu::item
