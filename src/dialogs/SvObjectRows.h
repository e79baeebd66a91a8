#pragma once

// The rows of the control center as the rest of the program keeps them true
// to the score. Every creation and removal of an object calls these, as do
// the changes of a value the rows show.
//
// GUI thread only; call them after releasing the edit lock. A kind outside
// 0 to 3 changes no row. No cell handler runs and the view is never called
// back.
class SvObjectRows
{
public:
    virtual ~SvObjectRows() = default;

    // Rewrites the row from the object's values; nothing when the object is
    // not in the score or has no row.
    virtual void refreshObjectRow(int kind, int id) = 0;
    // add: call once the object is in the score; an existing row is
    // rewritten, a new one goes to its place in ID order. Otherwise the row
    // whose ID cell is id goes, if any. Both first recount the captions.
    virtual void addOrRemoveObjectRow(int kind, bool add, int id) = 0;
    // Recounts the four kinds and sets the tab captions.
    virtual void updateTabTitles() = 0;
};
