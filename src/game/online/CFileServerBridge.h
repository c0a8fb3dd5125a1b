#pragma once

#include <string>

// Downloads the files of one named task.
class CFileServerBridge {
public:
    explicit CFileServerBridge(int capacity);

    bool init();
    void setTaskName(const std::string& name);
};
