// The scenario runner arrives with the simulated desktop.
