-- Run by the layout's Script element before its windows are built.
scriptElementRan = true
