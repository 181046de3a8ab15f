#include "CarrierRig.h"
