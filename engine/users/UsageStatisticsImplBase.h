// The receiver of the accounts file's pending usage statistics: told the
// account id when the accounts file changed in another process. Set on the
// accounts file by its owner, which keeps it alive; called under the user
// locks.
#pragma once

class UsageStatisticsImplBase {
 public:
  virtual ~UsageStatisticsImplBase() = default;
  virtual void SaveStatistics(unsigned int id) = 0;
};
