#pragma once

#include <QDialog>

#include <memory>

class SvToolHost;

// The control center as it was built before its choice boxes shared their
// entries: every box fills a model of its own. Only the benchmark's
// reference; its tables are those of the real window.
std::unique_ptr<QDialog> makeCenterEntriesPerBox(SvToolHost &host);
