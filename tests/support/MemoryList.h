// A list widget that keeps its rows in memory, for testing what the session puts into its mission lists.
#pragma once

#include <string>
#include <vector>

#include "support/Stubs.h"

namespace th {

// Keeps pictures, column headings and rows in plain vectors, so a test can read them directly once
// the session has filled the list through the widget interface. Rows come into being through
// InsertItem. Reads and writes by row then go through Valid, so a row out of range gives null, 0
// or false and changes nothing. The selection is a bare index that is checked when it is read, not
// when it is set.
class MemoryList final : public StubList {
public:
    struct Row {
        std::vector<std::string> cells;
        bool disabled = false;
        int data = 0;
    };
    int InsertPicture(const char* path) override {
        pictures.push_back(path);
        return static_cast<int>(pictures.size()) - 1;
    }
    int InsertColumn(const char* text, int width) override {
        columns.push_back(std::string(text) + "/" + std::to_string(width));
        return static_cast<int>(columns.size()) - 1;
    }
    // Each call appends the next cell of its row and returns that cell's column, growing the list
    // when the row is new. On an empty list, row 2 creates rows 0 to 2 and returns 0; a second
    // call for row 2 returns 1.
    int InsertItem(int row, const char* text, int) override {
        if (row < 0) return -1;
        if (static_cast<size_t>(row) >= rows.size()) rows.resize(static_cast<size_t>(row) + 1);
        rows[static_cast<size_t>(row)].cells.push_back(text);
        return static_cast<int>(rows[static_cast<size_t>(row)].cells.size()) - 1;
    }
    void ClearPictures() override { pictures.clear(); }
    void ClearItems() override {
        rows.clear();
        columns.clear();
    }
    int GetItemCount() override { return static_cast<int>(rows.size()); }
    // A disabled row counts as no selection here, while GetSelectedRow still reports it.
    int GetCurSel() override { return Valid(selected) && !rows[static_cast<size_t>(selected)].disabled ? selected : -1; }
    int GetSelectedRow() override { return Valid(selected) ? selected : -1; }
    void SetCurSel(int row) override { selected = row; }
    const char* GetItemText(int row, int column) override {
        return Valid(row) && column >= 0 && static_cast<size_t>(column) < rows[static_cast<size_t>(row)].cells.size()
                   ? rows[static_cast<size_t>(row)].cells[static_cast<size_t>(column)].c_str()
                   : nullptr;
    }
    // GetItemText returns null for a missing cell, so this changes existing cells and never adds
    // one.
    void SetItemText(int row, int column, const char* text) override {
        if (GetItemText(row, column)) rows[static_cast<size_t>(row)].cells[static_cast<size_t>(column)] = text;
    }
    int GetItemData(int row) override { return Valid(row) ? rows[static_cast<size_t>(row)].data : 0; }
    void SetItemData(int row, int value) override {
        if (Valid(row)) rows[static_cast<size_t>(row)].data = value;
    }
    void SetItemDisabled(int row, bool disabled) override {
        if (Valid(row)) rows[static_cast<size_t>(row)].disabled = disabled;
    }
    bool IsItemDisabled(int row) override { return Valid(row) && rows[static_cast<size_t>(row)].disabled; }

    std::vector<std::string> pictures, columns;
    std::vector<Row> rows;
    int selected = -1;

private:
    bool Valid(int row) const { return row >= 0 && static_cast<size_t>(row) < rows.size(); }
};

} // namespace th
