#include "OpsFixture.h"
