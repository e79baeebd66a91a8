#include "SvScoreViewApi.h"

SvScoreViewApi::~SvScoreViewApi() = default;
